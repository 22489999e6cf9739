#pragma once

#include "controllers/theme_provider.h"
#include "widget/controls.h"

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The frame every dialog shares, in the colours of the theme's mode: a
// panel with one padding, the title, the body, and the shared buttons in one
// row at the foot, right-aligned, the one that acts last (the action a
// dialog is for is primary or destructive, going back is secondary). Dialogs
// are opened with open() and answered through finished(); a caller awaits that.
// Opened from any widget (`parent`), the dialog stands over the real window
// that shows it, also in the scaled layout (see dialogParent).
class DialogFrame : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kPadding = 24;
    static constexpr int kSpacing = 16;
    static constexpr int kMinimumWidth = 320;

    DialogFrame(QWidget *parent, const ThemeData &theme, const QString &title);

    const ThemeData &theme() const { return m_theme; }
    QLabel *titleLabel() const { return m_title; }
    // Where the dialog's own content goes, between the title and the buttons.
    QVBoxLayout *body() const { return m_body; }

    // How a paragraph of the body reads.
    enum class Tone {
        Normal,
        Muted,   // secondary text under the title
        Warning, // a caution or an error, in the mode's warning red
    };
    // Adds a paragraph of plain, wrapped text to the body.
    QLabel *addText(const QString &text, const QString &objectName, Tone tone = Tone::Normal);
    // Gives a label of the body the colour of a tone.
    void setTone(QLabel *label, Tone tone) const;
    // Adds a button to the foot row, right of those added before; named by
    // its caption for screen readers.
    QPushButton *addButton(ButtonKind kind, const QString &text, const QString &objectName);
    // A button of the dialog's body (not in the foot row).
    QPushButton *bodyButton(ButtonKind kind, const QString &text, const QString &objectName);
    // Puts a close button (a cross, named "Close") at the right of the title:
    // it closes the dialog as Escape does, answering nothing. Added last, it
    // comes last in the Tab order too.
    QPushButton *addCloseButton();
    // Themes a field of the body (line edit, text box or drop-down) as the
    // forms' fields are: dark text on a light grey box in both modes.
    static void styleField(QWidget *field);

protected:
    void paintEvent(QPaintEvent *event) override;
    // Enter in a field does the field's own action or nothing: it never
    // presses the default button (see enter_key).
    void keyPressEvent(QKeyEvent *event) override;

private:
    ThemeData m_theme;
    QLabel *m_title;
    QHBoxLayout *m_header;
    QVBoxLayout *m_body;
    QHBoxLayout *m_buttons;
};
