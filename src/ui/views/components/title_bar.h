#pragma once

#include <QWidget>

#include <functional>

struct ThemeData;
class QLabel;
class QLineEdit;
class QToolButton;

// The title bar of a content screen: a back arrow, an 8-pixel gap and the
// title (24 pixels, semi-bold). The screen decides when the arrow shows.
class TitleBar : public QWidget
{
    Q_OBJECT
public:
    TitleBar(const QString &title, std::function<void()> back, QWidget *parent = nullptr);

    QToolButton *backButton() const { return m_back; }
    QLabel *titleLabel() const { return m_title; }
    // Text and arrow in the colour of text on the theme's page.
    void applyTheme(const ThemeData &theme);

private:
    QToolButton *m_back;
    QLabel *m_title;
};

// A list's search field in its title bar: 300 wide, or in a narrow page the
// room the bar leaves beside its buttons (at least 120). Sized from the bar,
// never from the window: a field as wide as the window less a guess at the
// buttons reached past the page's edge.
void fitSearchField(QLineEdit *search, bool narrow);
