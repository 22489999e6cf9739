/*
 * Builds the report's heading band. Each given text becomes a plain-text label with stretch 1 in a
 * row without spacing, so the cells share the width equally. texts() reads the labels back, and
 * applyTheme colours the band and every label.
 */
#include "views/statistics/item/row_header.h"

#include "constants/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>

namespace statistics {

// Delegates to the list constructor with the three default headings.
HeaderRow::HeaderRow(QWidget *parent)
    : HeaderRow(defaultTexts(), parent)
{
}

HeaderRow::HeaderRow(const QStringList &texts, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reportHeaderRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 10, 0, 10);
    row->setSpacing(0);
    for (const QString &text : texts) {
        auto *cell = new QLabel(text, this);
        // Plain text, so a heading is never read as rich-text markup.
        cell->setTextFormat(Qt::PlainText);
        cell->setAlignment(Qt::AlignCenter);
        theme_style::setFont(cell, 15, 500);
        row->addWidget(cell, 1);
    }
}

QStringList HeaderRow::defaultTexts()
{
    return {QStringLiteral("Account Title"), QStringLiteral("Debit"), QStringLiteral("Credit")};
}

QStringList HeaderRow::texts() const
{
    QStringList texts;
    // The texts are not stored; they are read back from the labels this widget directly parents.
    for (const QLabel *cell : findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        texts << cell->text();
    return texts;
}

void HeaderRow::applyTheme(const ThemeData &theme)
{
    // The band takes the table-heading colour; each label gets the paper's text colour through its
    // own style sheet.
    theme_style::setBackground(this, theme_style::color(theme, theme_style::Role::TableHeading));
    const QString ink = theme_style::css(theme_style::color(theme, theme_style::Role::PaperText));
    for (QLabel *cell : findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        cell->setStyleSheet(QStringLiteral("color: %1;").arg(ink));
}

} // namespace statistics
