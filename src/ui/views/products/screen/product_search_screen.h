#pragma once

#include "controllers/product_provider.h"
#include "views/components/record_list_model.h"
#include "views/components/screen.h"

class MyCircularProgressIndicator;
class QLineEdit;
class QStackedWidget;
class RecordGridView;
class TitleBar;

// Searches the store's products by name (route "/product_search"), under a
// title bar whose back button returns to the products: a search
// starts once the text is longer than two characters, and only the newest
// search's answer is shown.
class ProductSearchScreen : public Screen
{
    Q_OBJECT
public:
    static constexpr int kMinimumLength = 3;

    ProductSearchScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);

    TitleBar *titleBar() const { return m_titleBar; }
    QLineEdit *searchField() const { return m_field; }
    RecordGridView *grid() const { return m_grid; }
    RecordListModel<ProductSchema> *model() const { return m_model; }
    // True once an answer is shown.
    bool hasAnswer() const { return m_answered; }

private:
    QCoro::Task<> search(QString text);
    void applyTheme();

    TitleBar *m_titleBar;
    QLineEdit *m_field;
    QStackedWidget *m_body;
    MyCircularProgressIndicator *m_ring;
    RecordGridView *m_grid;
    RecordListModel<ProductSchema> *m_model;
    quint64 m_latest = 0;
    bool m_answered = false;
};
