#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class QStackedLayout;

// The named pages of the main window: the home page "/" at the bottom and
// the form pages opened above it. Only the top page shows.
class PageStack : public QWidget
{
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget *(const QVariantMap &args)>;

    explicit PageStack(QWidget *parent = nullptr);

    void registerPage(const QString &name, PageFactory factory);
    // Opens a page above the current one; null for an unknown name. When the
    // page under it held the focus (a button pressed by keyboard), the new
    // page's first stop takes it, so a screen reader follows to the page.
    QWidget *pushNamed(const QString &name, const QVariantMap &args = {});
    // Closes the top page; the first page stays. When the closed page held
    // the focus, it goes back to the control of the page shown again that
    // held it when the page was opened (else to that page's first stop).
    bool pop();
    // Removes every page and opens the named one.
    QWidget *removeAllAndPushNamed(const QString &name, const QVariantMap &args = {});

    QWidget *top() const;
    QWidget *page(int index) const;
    int depth() const;
    QStringList pageNames() const;

    // The system back action: the top page's own answer, else close a form page.
    void handleBack();

    // A part that goes out of sight (a page closed or covered, a state of a
    // page replaced) lets the focus go when a control of it holds the focus;
    // true when it did. No container takes the focus in a control's place
    // (a screen reader would announce a nameless panel, as a stacked
    // layout's fallback does). Where the page stack lets it go, the page
    // shown next gives it to a control (see pushNamed and pop); elsewhere
    // the first Tab reaches the window's first stop
    // (StartScreen::focusNextPrevChild), and keys pressed before it reach
    // the window, which hands the back key to the page stack.
    static bool releaseFocus(QWidget *leaving);

    // The page stack that shows a widget, or null.
    static PageStack *of(const QWidget *widget);

    // Gives the focus to `control`, else to the first stop of `page` (a page
    // shown in place of one that held the focus; the shell's routes too).
    static void focusIn(QWidget *page, QWidget *control = nullptr);

signals:
    void topChanged(QWidget *top);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Entry
    {
        QString name;
        QPointer<QWidget> widget;
        // The control of this page that had the focus when a page was opened over it.
        QPointer<QWidget> opener;
    };
    void discard(QWidget *widget);

    QStackedLayout *m_layout;
    QHash<QString, PageFactory> m_factories;
    QList<Entry> m_pages;
};
