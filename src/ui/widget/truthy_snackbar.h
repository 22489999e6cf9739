#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class ThemeProvider;

namespace truthy_snackbar {

// A short success or error message.
struct SnackBar
{
    QString text;
    bool ok = true;
    QColor background;
    QColor foreground; // text and icon
};

// The message for the current theme; an absent text reads "null".
SnackBar buildSnackBar(const ThemeProvider &theme, const std::optional<QString> &text, bool ok);

class SnackBarView;
// Shows the message at the bottom of the context's page for a few seconds.
SnackBarView *showSnackBar(QWidget *context, const SnackBar &snackBar);
// Both in one call.
SnackBarView *show(QWidget *context, const ThemeProvider &theme, const std::optional<QString> &text,
                   bool ok);

// The messages shown lately, oldest first (tests read them).
QList<SnackBar> lastMessages();
void clearMessages();

// The full-width bar at the bottom of a page: the text, cut after its third
// line, then the icon at the right end.
class SnackBarView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxLines = 3;
    static constexpr int kDisplayMs = 4000;

    SnackBarView(const SnackBar &snackBar, QWidget *host);

    const SnackBar &snackBar() const { return m_snackBar; }
    // The text as shown: at most three lines, joined by line breaks.
    QString shownText() const;
    int shownLineCount() const { return int(m_lines.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();

    SnackBar m_snackBar;
    QStringList m_lines;
};

} // namespace truthy_snackbar
