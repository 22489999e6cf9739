#pragma once

class QEvent;

// The system back action: the Back key, Escape, Alt+Left and the mouse's
// back button. It switches screens or closes a form page, never the window.
namespace back_action {

bool isBackEvent(const QEvent *event);

} // namespace back_action

// A page that has its own answer to the back action.
class SystemBackHandler
{
public:
    virtual ~SystemBackHandler() = default;
    // True when the page handled it.
    virtual bool handleSystemBack() = 0;
};
