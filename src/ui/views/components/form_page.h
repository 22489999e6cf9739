#pragma once

#include "views/components/form_field.h"
#include "views/components/screen.h"

#include <QList>
#include <QString>
#include <QVariantMap>

class FormBlock;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
struct ThemeData;

// The layout that the sign-in, recovery and registration pages share: a top
// bar with only a back button, a scrolling body, the heading placed by
// platform, the form column in a FormBlock (between 480 and 500 wide) and a
// full-width submit button that a busy flag disables and recaptions.
// Fields are validated only when the form is submitted; the submission runs
// through Screen::guardedRequest(), the submit button being the busy button.
class FormPage : public Screen
{
    Q_OBJECT
public:
    ~FormPage() override;

    // The pause between a press of the submit button and its request.
    static constexpr std::chrono::milliseconds kRequestPause{200};

    // Where the platform puts the heading: at the top of the body (not on
    // Windows or macOS), inside the form block (not on Android or iOS).
    static bool headingAtBodyTop();
    static bool headingInBlock();

    QString heading() const;
    const QVariantMap &args() const { return routeData(); }
    QPushButton *submitButton() const { return m_submit; }
    FormBlock *formBlock() const { return m_block; }
    const QList<FormField *> &fields() const { return m_fields; }

protected:
    struct Layout
    {
        // Space between the form block's top and the heading inside it.
        int headingGap = 100;
        // A gap of 20 that opens the form block where the heading stands at the body's top.
        bool openingGap = false;
    };

    FormPage(Providers &providers, const QString &heading, QVariantMap args, Layout layout,
             QWidget *parent = nullptr);

    // Building the form column, top to bottom; the submit button comes last.
    FormField *addField(const QString &label, const QString &name, FormField::Kind kind,
                        FormField::Validator validator);
    void addSpacing(int height);
    void addWidget(QWidget *widget, Qt::Alignment alignment = {});
    void addSubmitButton(const QString &caption, const QString &busyCaption, const QString &name);

    // Runs when the submit button is pressed (or Enter in the last field).
    virtual void submit() = 0;
    // Colours of the subclass's own elements.
    virtual void applyTheme(const ThemeData &theme) { Q_UNUSED(theme); }

    // Validates every field, each showing its message; true when all pass,
    // else the first field that failed has the focus (FormField::validateAll).
    bool validateForm();
    // Takes the input focus away (the on-screen keyboard goes with it), for
    // a form that passed and is being sent.
    void dismissKeyboard();
    // Empties the password fields, so a typed password outlives no request.
    void forgetPasswords();
    // Closes this page when it is the top page.
    void closePage();
    // Closes pages above the named one; never the home page.
    void closeUntil(const QString &pageName);

    void refresh() override;

private:
    Layout m_layoutOptions;
    QWidget *m_topBar;
    QToolButton *m_back;
    QScrollArea *m_scroll;
    QWidget *m_body;
    QLabel *m_bodyHeading = nullptr;
    FormBlock *m_block;
    QWidget *m_column;
    QVBoxLayout *m_columnLayout;
    QLabel *m_blockHeading = nullptr;
    QString m_headingText;
    QList<FormField *> m_fields;
    QPushButton *m_submit = nullptr;
};
