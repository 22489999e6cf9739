#pragma once

#include <QWidget>

class Home;
class PageStack;
class Providers;
class ScaleLayer;

// The application frame: the theme in force, the named pages and the
// width-dependent scaling of the whole interface.
class StartScreen : public QWidget
{
    Q_OBJECT
public:
    explicit StartScreen(Providers &providers, QWidget *parent = nullptr);
    ~StartScreen() override;

    PageStack &pages() const { return *m_pages; }
    ScaleLayer &scaleLayer() const { return *m_scale; }
    // The home page at the bottom of the page stack.
    Home *home() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void registerPages();
    void applyTheme();

    Providers &m_providers;
    ScaleLayer *m_scale;
    PageStack *m_pages;
};
