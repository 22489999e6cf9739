#pragma once

#include <QComboBox>

// A drop-down picker of a form: as wide as the window less 130 pixels (at
// most), showing the current choice, or its placeholder, as its face.
class FormDropDown : public QComboBox
{
    Q_OBJECT
public:
    static constexpr int kWindowInset = 130;

    explicit FormDropDown(QWidget *parent = nullptr);

    // What the closed drop-down shows.
    QString faceText() const;

    // The drop-down in a form field's box (grey 200 in both theme modes, as
    // the text fields): its caption above it (the label whose buddy it is,
    // which names it for screen readers whatever it shows; object name: the
    // drop-down's + "Caption"), the value in black, the hint (or a name shown
    // as the face) in dark grey.
    static QWidget *fieldBox(const QString &caption, QComboBox *dropDown, QWidget *parent);

    // Rows an open list shows before it scrolls.
    static constexpr int kVisibleRows = 8;
    // The open list's rows stand this far inside its edge, so that their
    // text starts in line with the field's.
    static constexpr int kListTextInset = 7;
    // The open list drops below the field as a plain list of whole rows,
    // kVisibleRows at most and then a scroll bar. Qt's menu-like popup sizes
    // itself from the platform and cut rows in a real X11 window. For style
    // sheets of drop-downs: the rule that keeps the plain list.
    static void usePlainList(QComboBox *dropDown);
    static inline const QString kPlainListRule = QStringLiteral("combobox-popup: 0;");

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void followWindowWidth();
};
