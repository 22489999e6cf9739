#pragma once

#include "widget/dialog_frame.h"

#include <QDate>

class QCalendarWidget;
class QItemSelection;
class QModelIndex;
class QTableView;

// A day picked from a calendar between a first and a last selectable day, in
// the theme's colours (the window's theme: every caller passes it), without week
// numbers, with named month buttons; the arrow keys move the day and Enter
// picks it. Open it with open(); accepted() means a day was picked, a cancel
// picks none. The highlighted day is the picked one, however it was
// highlighted: pointer, keyboard, or a screen reader's pick of a day cell.
class DatePickerDialog : public DialogFrame
{
    Q_OBJECT
public:
    DatePickerDialog(QDate initial, QDate first, QDate last, QWidget *parent,
                     const ThemeData &theme);

    QDate selectedDate() const;
    QCalendarWidget *calendar() const { return m_calendar; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The day a cell of the days table shows; none for a cell of week-day names.
    QDate dayAt(const QModelIndex &cell) const;
    // The cell that shows the day on the month in view; invalid when none does.
    QModelIndex cellOf(QDate day) const;
    // A screen reader picks a day by selecting its cell, which the calendar
    // itself does not follow: the newly selected cell's day becomes the
    // picked day, or, where no day can be picked, the picked day is selected again.
    void followSelection(const QItemSelection &added);

    QCalendarWidget *m_calendar;
    QTableView *m_days = nullptr;
};
