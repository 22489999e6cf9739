#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;
class ThemeProvider;

// The title row of the catalogue's edit forms: a back button (shown at every
// width) and the form's title, 27 pixels, semi-bold.
class EditFormHeader : public QWidget
{
    Q_OBJECT
public:
    EditFormHeader(const ThemeProvider &theme, const QString &title, std::function<void()> onBack,
                   QWidget *parent = nullptr);

    QString title() const;
    QToolButton *backButton() const { return m_back; }
    QLabel *titleLabel() const { return m_title; }

private:
    void applyTheme();

    const ThemeProvider &m_theme;
    QToolButton *m_back;
    QLabel *m_title;
};
