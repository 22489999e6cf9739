#pragma once

#include "controllers/unit_provider.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class SwipeToDeleteCard;
class ThemeProvider;

// One card of the unit grid: the name, the description and a small "Edit"
// button, on a card swiped from its end towards its start to delete. The
// swipe only asks: the card springs back, and the grid's reload removes a
// deleted unit.
class UnitItem : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 80;

    // `onEdit` opens the unit in the form; `onDelete` deletes it once confirmed.
    UnitItem(const ThemeProvider &theme, std::function<void(UnitPtr)> onEdit,
             std::function<QCoro::Task<>(UnitPtr)> onDelete, QWidget *parent = nullptr);

    // The grid binds each card to the record of its row (cards are reused).
    void setUnit(UnitPtr unit);
    const UnitPtr &unit() const { return m_unit; }
    SwipeToDeleteCard *card() const { return m_card; }
    QPushButton *editButton() const { return m_edit; }
    QString nameText() const;

private:
    // The delete confirmation; always answers false (the card springs back).
    QCoro::Task<bool> dialog();
    void applyTheme();

    const ThemeProvider &m_theme;
    std::function<void(UnitPtr)> m_onEdit;
    std::function<QCoro::Task<>(UnitPtr)> m_onDelete;
    UnitPtr m_unit;
    SwipeToDeleteCard *m_card;
    QPushButton *m_edit;
    QLabel *m_name;
    QLabel *m_description;
};
