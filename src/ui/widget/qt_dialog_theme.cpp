/*
 * Dresses a Qt standard dialog in the app's theme once its children exist. apply() sets a single
 * style sheet: the theme's rules, then the panel and label colours, then the caller's ownRules,
 * which come last so they can override the rest. It then walks the children. Tool buttons get icon
 * kinds, the button box's accept button becomes primary and its other buttons secondary, and
 * drop-downs and line edits get the field style.
 */
#include "widget/qt_dialog_theme.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "widget/controls.h"
#include "widget/dialog_frame.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QToolButton>

namespace qt_dialog_theme {

void apply(QDialog *dialog, const ThemeData &theme, const QString &ownRules)
{
    using theme_style::css;
    using theme_style::Role;
    const QColor panel = theme_style::color(theme, Role::DialogPanel);
    const QColor text = theme_style::inkOn(panel, theme_style::color(theme, Role::DialogText));
    dialog->setAttribute(Qt::WA_StyledBackground, true);
    dialog->setStyleSheet(
        theme_style::styleSheet(theme) +
        QStringLiteral("QDialog { background: %1; } QDialog QLabel { color: %2; }\n")
            .arg(css(panel), css(text)) +
        ownRules);
    for (QToolButton *button : dialog->findChildren<QToolButton *>()) {
        // The tool tip names the button; when there is none, the accessible name is used.
        const QString name =
            button->toolTip().isEmpty() ? button->accessibleName() : button->toolTip();
        controls::setIconKind(button, button->icon(), name);
    }
    if (auto *buttons = dialog->findChild<QDialogButtonBox *>()) {
        for (QAbstractButton *button : buttons->buttons()) {
            // Only AcceptRole counts as the answer, so a dialog's Open or Save button is primary
            // and Cancel is secondary.
            const bool answer = buttons->buttonRole(button) == QDialogButtonBox::AcceptRole;
            controls::setKind(button, answer ? ButtonKind::Primary : ButtonKind::Secondary);
        }
    }
    for (QComboBox *dropDown : dialog->findChildren<QComboBox *>())
        DialogFrame::styleField(dropDown);
    for (QLineEdit *field : dialog->findChildren<QLineEdit *>()) {
        // A number field's own text is drawn by the number field.
        if (qobject_cast<QAbstractSpinBox *>(field->parentWidget()))
            continue;
        DialogFrame::styleField(field);
        if (QCompleter *completion = field->completer()) {
            // Its rows are drawn from the palette, not the style sheet.
            QAbstractItemView *popup = completion->popup();
            popup->setObjectName(QStringLiteral("fileNameCompletion"));
            QPalette p = popup->palette();
            // The same highlight is set for the active and inactive groups, so the chosen row
            // keeps its colour when the popup loses focus.
            const QColor chosen = theme_style::color(Role::Action, false);
            for (const auto group : {QPalette::Active, QPalette::Inactive}) {
                p.setColor(group, QPalette::Highlight, chosen);
                p.setColor(group, QPalette::HighlightedText, theme_style::readableInk(chosen));
            }
            popup->setPalette(p);
        }
    }
}

} // namespace qt_dialog_theme
