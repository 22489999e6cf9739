#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class Providers;
class QLabel;
class FlatButton;

// The entry screen while nobody is signed in: create a store account, sign
// in as the store owner or as an employee. Each choice opens a form page.
class Entry : public QWidget
{
    Q_OBJECT
public:
    explicit Entry(Providers &providers, QWidget *parent = nullptr);

    // True once a query of the local stores has completed (the button then shows).
    bool storesLoaded() const { return m_storesLoaded; }

private:
    void refresh();
    QCoro::Task<> loadStores();
    void open(const QString &page, const QString &type);

    Providers &m_providers;
    FlatButton *m_createStore;
    QLabel *m_already;
    FlatButton *m_loginOwner;
    FlatButton *m_loginEmployee;
    bool m_storesLoaded = false;
};
