/*
 * The root object installs three app-wide helpers when it is made. build creates the window once
 * and returns it on every call.
 */
#include "app/my_app.h"

#include "app/start_screen.h"
#include "helper/accessibility.h"
#include "widget/enter_key.h"
#include "widget/plain_tool_tip.h"

MyApp::MyApp(QObject *parent)
    : QObject(parent)
{
    accessibility::install();
    enter_key::install();
    plain_tool_tip::install();
}

MyApp::~MyApp() = default;

StartScreen *MyApp::build()
{
    // Later calls reuse the first window instead of making another.
    if (!m_window)
        m_window = std::make_unique<StartScreen>(m_providers);
    return m_window.get();
}
