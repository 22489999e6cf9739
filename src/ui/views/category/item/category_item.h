#pragma once

#include "controllers/category_provider.h"

#include <QFrame>

#include <functional>

class QLabel;
class QToolButton;
class RecordPicture;
class ThemeProvider;

// One card of the category grid: the delete and edit icons, the picture and
// the name. The card shows its record object, shared with the holder's list,
// and asks the screen to act on it.
class CategoryItem : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kIconRowHeight = 55;
    static constexpr int kPictureHeight = 140;
    static constexpr int kNameHeight = 65;
    // The three rows and the frame's line above and below them.
    static constexpr int kHeight = kIconRowHeight + kPictureHeight + kNameHeight + 2;

    CategoryItem(const ThemeProvider &theme, std::function<void(CategoryPtr)> onEdit,
                 std::function<void(CategoryPtr)> onDelete, QWidget *parent = nullptr);

    // The grid binds each card to the record of its row (cards are reused).
    void setCategory(CategoryPtr category);
    const CategoryPtr &category() const { return m_category; }
    RecordPicture *picture() const { return m_picture; }
    QString nameText() const;
    // Shows the record as it stands now (its name or picture changed).
    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyTheme();
    void showName();

    CategoryPtr m_category;
    const ThemeProvider &m_theme;
    QToolButton *m_delete;
    QToolButton *m_edit;
    RecordPicture *m_picture;
    QLabel *m_name;
};
