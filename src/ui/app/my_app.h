#pragma once

#include "controllers/providers.h"

#include <QObject>

#include <memory>

class StartScreen;

// The application root: owns the shared state holders and the main window.
class MyApp : public QObject
{
    Q_OBJECT
public:
    explicit MyApp(QObject *parent = nullptr);
    ~MyApp() override;

    Providers &providers() { return m_providers; }
    // The application frame, made on first call.
    StartScreen *build();

private:
    // Declared first: the window and its screens go before the holders they use.
    Providers m_providers;
    std::unique_ptr<StartScreen> m_window;
};
