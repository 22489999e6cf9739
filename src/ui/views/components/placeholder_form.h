#pragma once

#include <QVariantMap>
#include <QWidget>

class Providers;
class QLabel;
class QVBoxLayout;

// A form page that shows its heading and a back button until the form
// itself is built. The back button and the back action close the page.
class PlaceholderForm : public QWidget
{
    Q_OBJECT
public:
    PlaceholderForm(Providers &providers, const QString &heading, QVariantMap args,
                    QWidget *parent = nullptr);

    QString heading() const;
    const QVariantMap &args() const { return m_args; }

protected:
    void closePage();

    Providers &m_providers;
    QVariantMap m_args;
    QVBoxLayout *m_layout;
    QLabel *m_heading;

private:
    void refresh();
    QWidget *m_topBar;
};
