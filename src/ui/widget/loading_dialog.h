#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class ThemeProvider;

namespace loading_dialog {

// A modal progress dialog over the whole window: a dimmed barrier, a ring
// and a short text. Neither a click beside it nor Escape closes it: only
// its caller does.
class LoadingDialog : public QDialog
{
    Q_OBJECT
public:
    LoadingDialog(QWidget *host, const ThemeProvider &theme, const QString &text);

    QString text() const;
    // A second line under the text, e.g. how far the work is.
    QString detail() const;
    void setDetail(const QString &detail);
    // Closes the dialog for good (the caller's work has ended).
    void finish();

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followHost();

    QWidget *m_panel;
    QLabel *m_detail;
    QString m_text;
    // The control that had the keys when it opened.
    QPointer<QWidget> m_opener;
    bool m_finishing = false;
};

// Closes its dialog when asked or at the latest when it goes out of scope,
// so every path of the caller (errors included) closes the dialog.
class Handle
{
public:
    Handle() = default;
    explicit Handle(LoadingDialog *dialog);
    Handle(Handle &&other) noexcept;
    Handle &operator=(Handle &&other) noexcept;
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle();

    void close();
    bool isOpen() const;
    LoadingDialog *dialog() const { return m_dialog; }

private:
    QPointer<LoadingDialog> m_dialog;
};

// Opens the dialog at once (open(), never exec()) and returns.
[[nodiscard]] Handle showMDialog(QWidget *context, const ThemeProvider &theme, const QString &text);

} // namespace loading_dialog
