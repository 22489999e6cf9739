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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void followWindowWidth();
};
