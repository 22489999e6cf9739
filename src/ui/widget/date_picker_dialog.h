#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;

// A day picked from a calendar between a first and a last selectable day.
// Open it with open(); accepted() means a day was picked, a cancel picks none.
class DatePickerDialog : public QDialog
{
    Q_OBJECT
public:
    DatePickerDialog(QDate initial, QDate first, QDate last, QWidget *parent = nullptr);

    QDate selectedDate() const;
    QCalendarWidget *calendar() const { return m_calendar; }

private:
    QCalendarWidget *m_calendar;
};
