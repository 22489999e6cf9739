#pragma once

#include <QString>

class QWidget;

// What stands for the control that opened a page, found again once its own
// page has been built anew (the shell builds a new screen for every route):
// the same button, or the same card by its record. Going back gives the
// focus to it.
class OpenerMark
{
public:
    OpenerMark() = default;
    // The mark of `control`; none for no control.
    static OpenerMark of(const QWidget *control);
    bool isNull() const { return m_objectName.isEmpty() && m_name.isEmpty(); }

    // The first stop of `page` takes the focus (PageStack::focusIn), then the
    // marked control: at once when it is there, else once its list has
    // brought its card, unless the focus has moved meanwhile.
    void focusIn(QWidget *page) const;
    // The marked control of `page`, its card scrolled into view; null while
    // it is not there.
    QWidget *find(QWidget *page) const;

private:
    QString m_objectName;
    QString m_name; // as a screen reader says it
    QString m_list; // the card list it lies in, and its row there
    int m_row = -1;
};
