#include "widget/date_picker_dialog.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "widget/app_icons.h"
#include "widget/controls.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QIcon mirrored(const QIcon &icon, int size)
{
    return QIcon(icon.pixmap(size, size).transformed(QTransform().scale(-1, 1)));
}

// The calendar paints its month arrows as if they never had the keyboard
// focus; while one has it, it carries kKeyFocus for the style sheet to ring it.
constexpr char kKeyFocus[] = "keyFocus";

class FocusMark : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
            auto *button = static_cast<QWidget *>(watched);
            button->setProperty(kKeyFocus, type == QEvent::FocusIn);
            controls::reapplyStyle(button);
        }
        return QObject::eventFilter(watched, event);
    }
};

// The calendar's own month buttons, named for keyboard and screen-reader users.
void nameMonthButton(QCalendarWidget *calendar, const char *qtName, const QString &objectName,
                     const QString &caption, const QIcon &icon, QObject *focusMark)
{
    auto *button = calendar->findChild<QToolButton *>(QLatin1String(qtName));
    if (!button)
        return;
    button->setObjectName(objectName);
    button->setAccessibleName(caption);
    button->setToolTip(caption);
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setFocusPolicy(Qt::StrongFocus);
    button->installEventFilter(focusMark);
}

// The calendar's month and year buttons open their choice by the pointer
// only: Enter and Alt+Down open it too (Space does already). The year's
// field, closed by Enter or Escape, gives the keys back to its button, and
// its Enter goes no further: the dialog's OK would take it.
class ChoiceKeys : public QObject
{
public:
    ChoiceKeys(QCalendarWidget *calendar, QToolButton *month, QToolButton *year,
               QSpinBox *yearField)
        : QObject(calendar)
        , m_calendar(calendar)
        , m_month(month)
        , m_year(year)
        , m_yearField(yearField)
    {
        for (QObject *watched : {static_cast<QObject *>(month), static_cast<QObject *>(year),
                                 static_cast<QObject *>(yearField)})
            watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool altDown = key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier;
        if (watched == m_month && (enter || altDown)) {
            m_month->showMenu();
            return true;
        }
        if (watched == m_year && (enter || altDown)) {
            m_year->click();
            return true;
        }
        if (watched == m_yearField && (enter || key->key() == Qt::Key_Escape)) {
            if (key->key() == Qt::Key_Escape)
                m_yearField->setValue(m_calendar->yearShown());
            else
                m_yearField->interpretText();
            // The end of its edit, as the calendar hears it when the field
            // loses the focus: the year and its button show again.
            emit m_yearField->editingFinished();
            m_year->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QCalendarWidget *m_calendar;
    QToolButton *m_month;
    QToolButton *m_year;
    QSpinBox *m_yearField;
};

} // namespace

DatePickerDialog::DatePickerDialog(QDate initial, QDate first, QDate last, QWidget *parent,
                                   const ThemeData &theme)
    : DialogFrame(parent, theme, QStringLiteral("Select date"))
    , m_calendar(new QCalendarWidget(this))
{
    setObjectName(QStringLiteral("datePickerDialog"));
    titleLabel()->setObjectName(QStringLiteral("datePickerTitle"));
    const ThemeData &colours = this->theme();
    const QColor ink = theme_style::color(colours, theme_style::Role::DialogText);
    const QColor bar = colours.dark ? colours.primaryColor : colours.primaryColorDark;
    const QColor barInk = theme_style::readableInk(bar);
    const QColor field = theme_style::color(colours, theme_style::Role::DialogPanel);
    QColor muted = ink;
    muted.setAlphaF(0.6); // still apart from the month's own days, and readable

    m_calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    m_calendar->setAccessibleName(QStringLiteral("Calendar"));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(false);
    m_calendar->setDateRange(first, last);
    m_calendar->setSelectedDate(initial);
    const QIcon back = app_icons::icon(app_icons::Role::ArrowBack, barInk, 20);
    auto *focusMark = new FocusMark(this);
    nameMonthButton(m_calendar, "qt_calendar_prevmonth", QStringLiteral("datePickerPrevious"),
                    QStringLiteral("Previous month"), back, focusMark);
    nameMonthButton(m_calendar, "qt_calendar_nextmonth", QStringLiteral("datePickerNext"),
                    QStringLiteral("Next month"), mirrored(back, 20), focusMark);
    // The month and the year are Tab stops too, in reading order between
    // the arrows, and open their choice by key.
    auto *previous = m_calendar->findChild<QToolButton *>(QStringLiteral("datePickerPrevious"));
    auto *next = m_calendar->findChild<QToolButton *>(QStringLiteral("datePickerNext"));
    auto *month = m_calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    auto *year = m_calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton"));
    auto *yearField = m_calendar->findChild<QSpinBox *>(QStringLiteral("qt_calendar_yearedit"));
    if (previous && next && month && year && yearField) {
        for (QToolButton *button : {month, year}) {
            button->setFocusPolicy(Qt::StrongFocus);
            button->installEventFilter(focusMark);
        }
        setTabOrder(previous, month);
        setTabOrder(month, year);
        setTabOrder(year, next);
        yearField->setAccessibleName(QStringLiteral("Year"));
        new ChoiceKeys(m_calendar, month, year, yearField);
    }
    // A month or a year chosen, or a month's arrow: the picked day goes with
    // the page, so that the day highlighted is still the day returned.
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) {
        const QDate picked = m_calendar->selectedDate();
        if (picked.year() == year && picked.month() == month)
            return;
        const QDate first(year, month, 1);
        const QDate day = first.addDays(qMin(picked.day(), first.daysInMonth()) - 1);
        m_calendar->setSelectedDate(
            qBound(m_calendar->minimumDate(), day, m_calendar->maximumDate()));
    });
    m_days = m_calendar->findChild<QTableView *>();
    if (m_days) {
        m_days->setAccessibleName(QStringLiteral("Days"));
        connect(m_days->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &DatePickerDialog::followSelection);
    }

    // Every day and week-day name in the text colour (week-ends too), on the card.
    QTextCharFormat day;
    day.setForeground(ink);
    day.setBackground(field);
    m_calendar->setHeaderTextFormat(day);
    for (int weekday = Qt::Monday; weekday <= Qt::Sunday; ++weekday)
        m_calendar->setWeekdayTextFormat(Qt::DayOfWeek(weekday), day);

    setStyleSheet(
        styleSheet() +
        QStringLiteral(
            "#qt_calendar_navigationbar { background: %1; }"
            " #qt_calendar_navigationbar QToolButton { color: %2; background: transparent;"
            " border: 2px solid transparent; border-radius: 4px; padding: 4px;"
            " font-size: 15px; font-weight: 600; }"
            " #qt_calendar_navigationbar QToolButton:focus,"
            " #qt_calendar_navigationbar QToolButton[keyFocus=\"true\"] { border-color: %2; }"
            " #qt_calendar_navigationbar QToolButton::menu-indicator { image: none; width: 0; }"
            " #qt_calendar_calendarview { background: %4; color: %3; font-size: 14px;"
            " selection-background-color: %6; selection-color: %7; outline: 0;"
            " border: 2px solid transparent; }"
            " #qt_calendar_calendarview:focus { border-color: %3; }"
            " #qt_calendar_calendarview:disabled { color: %5; }"
            // The month's menu and the year's field on the dialog's card, as its days.
            " #qt_calendar_navigationbar QMenu { background: %4; color: %3; border: 1px solid %3;"
            " padding: 4px 0px; }"
            " #qt_calendar_navigationbar QMenu::item { padding: 6px 24px; font-size: 15px; }"
            " #qt_calendar_navigationbar QMenu::item:selected { background: %6; color: %7; }"
            " #qt_calendar_navigationbar QMenu::item:disabled { color: %5; }"
            " #qt_calendar_yearedit { background: %4; color: %3; border: 2px solid %2;"
            " border-radius: 4px; font-size: 15px; font-weight: 600;"
            " selection-background-color: %6; selection-color: %7; }")
            .arg(theme_style::css(bar), theme_style::css(barInk), theme_style::css(ink),
                 theme_style::css(field), theme_style::css(muted))
            // The picked day in the action colour, so that it stands out in both themes.
            .arg(theme_style::css(theme_style::color(colours, theme_style::Role::Action)),
                 theme_style::css(theme_style::readableInk(
                     theme_style::color(colours, theme_style::Role::Action)))));
    m_calendar->setMinimumSize(340, 280);

    QPushButton *cancel = addButton(ButtonKind::Secondary, QStringLiteral("Cancel"),
                                    QStringLiteral("datePickerCancel"));
    QPushButton *ok =
        addButton(ButtonKind::Primary, QStringLiteral("OK"), QStringLiteral("datePickerOk"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter or a double click on a day picks it.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    body()->addWidget(m_calendar);
    // From the days, Tab reaches OK first: the day picked, the next key confirms it.
    setTabOrder(m_calendar, ok);
    setTabOrder(ok, cancel);
}

void DatePickerDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The days take the keyboard first (not the OK button): arrows move, Enter picks.
    m_calendar->setFocus(Qt::OtherFocusReason);
}

QDate DatePickerDialog::selectedDate() const
{
    return m_calendar->selectedDate();
}

namespace {
// Where the days start in the calendar's table: below the week-day names and
// right of the week numbers, where those are shown.
int firstDayRow(const QCalendarWidget *calendar)
{
    return calendar->horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? 0 : 1;
}

int firstDayColumn(const QCalendarWidget *calendar)
{
    return calendar->verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
}

// The table shows six weeks of days one after the other, the first of the
// month in view in the first or second week. Where that first stands,
// counted in day cells from the top left; -1 before the month is laid out.
int firstOfMonthPlace(const QCalendarWidget *calendar, const QTableView *days)
{
    const QAbstractItemModel *model = days->model();
    for (int place = 0; place < 14; ++place) {
        const QModelIndex cell =
            model->index(firstDayRow(calendar) + place / 7, firstDayColumn(calendar) + place % 7);
        if (model->data(cell, Qt::DisplayRole).toInt() == 1)
            return place;
    }
    return -1;
}

constexpr int kDayCells = 6 * 7;
} // namespace

QDate DatePickerDialog::dayAt(const QModelIndex &cell) const
{
    const int row = cell.row() - firstDayRow(m_calendar);
    const int column = cell.column() - firstDayColumn(m_calendar);
    const int first = firstOfMonthPlace(m_calendar, m_days);
    if (!cell.isValid() || row < 0 || column < 0 || column >= 7 || first < 0)
        return {};
    const QDate firstOfMonth(m_calendar->yearShown(), m_calendar->monthShown(), 1);
    return firstOfMonth.addDays(row * 7 + column - first);
}

QModelIndex DatePickerDialog::cellOf(QDate day) const
{
    const int first = firstOfMonthPlace(m_calendar, m_days);
    if (!day.isValid() || first < 0)
        return {};
    const QDate firstOfMonth(m_calendar->yearShown(), m_calendar->monthShown(), 1);
    const qint64 place = first + firstOfMonth.daysTo(day);
    if (place < 0 || place >= kDayCells)
        return {};
    return m_days->model()->index(firstDayRow(m_calendar) + int(place / 7),
                                  firstDayColumn(m_calendar) + int(place % 7));
}

void DatePickerDialog::followSelection(const QItemSelection &added)
{
    const QModelIndexList cells = added.indexes();
    const QDate day = cells.size() == 1 ? dayAt(cells.first()) : QDate();
    if (day.isValid() && day >= m_calendar->minimumDate() && day <= m_calendar->maximumDate() &&
        day != m_calendar->selectedDate()) {
        m_calendar->setSelectedDate(day); // which highlights that day alone
        return;
    }
    // A cell without a day, a day out of range, or a cell let go: the picked
    // day stays, and is the one day highlighted.
    QItemSelectionModel *selection = m_days->selectionModel();
    const QModelIndex own = cellOf(m_calendar->selectedDate());
    const QModelIndexList now = selection->selectedIndexes();
    if (own.isValid() && (now.size() != 1 || now.first() != own))
        selection->select(own, QItemSelectionModel::ClearAndSelect);
    else if (!own.isValid() && !now.isEmpty())
        selection->clearSelection();
}
