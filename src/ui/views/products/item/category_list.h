#pragma once

#include "controllers/category_provider.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class FormDropDown;
class QPushButton;

// The product form's category row: a drop-down of the category names beside
// "Add". It decides nothing: the form gives it the categories, the name to
// show and the two handlers, and builds it again after a choice. Categories
// are offered and chosen by name.
class CategoryList : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kHint = QStringLiteral("Choose a category");

    CategoryList(CategoryRecords categories, std::optional<QString> category,
                 std::function<void(const QString &)> onSelected, std::function<void()> onAdd,
                 QWidget *parent = nullptr);

    FormDropDown *dropDown() const { return m_dropDown; }
    QPushButton *addButton() const { return m_add; }
    // What the closed drop-down shows.
    QString faceText() const;

private:
    std::function<void(const QString &)> m_onSelected;
    std::function<void()> m_onAdd;
    FormDropDown *m_dropDown;
    QPushButton *m_add;
};
