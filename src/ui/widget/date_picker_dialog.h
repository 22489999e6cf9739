#pragma once

#include "widget/dialog_frame.h"

#include <QDate>

class QCalendarWidget;

// A day picked from a calendar between a first and a last selectable day, in
// the theme's colours (the light theme when none is given), without week
// numbers, with named month buttons; the arrow keys move the day and Enter
// picks it. Open it with open(); accepted() means a day was picked, a cancel
// picks none.
class DatePickerDialog : public DialogFrame
{
    Q_OBJECT
public:
    DatePickerDialog(QDate initial, QDate first, QDate last, QWidget *parent = nullptr,
                     const ThemeData *theme = nullptr);

    QDate selectedDate() const;
    QCalendarWidget *calendar() const { return m_calendar; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCalendarWidget *m_calendar;
};
