#pragma once

#include "controllers/unit_provider.h"
#include "views/components/record_list_model.h"
#include "views/components/screen.h"

#include <QPointer>

#include <chrono>

class EditFormHeader;
class FormBlock;
class FormDropDown;
class FormField;
class MyCircularProgressIndicator;
class QPushButton;
class QStackedWidget;
class RecordGridView;

// The grid of the store's units below the unit form. Swiping a card from its
// end asks to delete the unit; "YES" deletes it at once and reloads the list.
class UnitList : public QWidget
{
    Q_OBJECT
public:
    // The grid's side margins.
    static constexpr int kInset = 15;

    UnitList(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
             QWidget *parent = nullptr);

    RecordGridView *grid() const { return m_grid; }
    RecordListModel<UnitSchema> *model() const { return m_model; }
    bool isLoading() const { return !m_loaded; }

    // Loads the store's units (the screen's start, a store change, a delete).
    void reload();

private:
    static QCoro::Task<> deleteUnit(QPointer<UnitList> self, UnitPtr unit);
    QCoro::Task<> load();
    void refresh();

    Providers &m_providers;
    ChangeRoute m_changeRoute;
    QVariantMap m_routeData;
    QStackedWidget *m_body;
    MyCircularProgressIndicator *m_ring;
    RecordGridView *m_grid;
    RecordListModel<UnitSchema> *m_model;
    bool m_loaded = false;
    quint64 m_loads = 0;
};

// The unit form (route "/unit_edit_screen"): "Add Unit", or "Edit Unit" with
// route data "unit_id", above the grid of the store's units. It always
// returns to the product form with the route data's "product".
class UnitEditScreen : public Screen
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRequestPause{200};
    static inline const QStringList kStatuses{QStringLiteral("Active"), QStringLiteral("Inactive")};

    UnitEditScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                   QWidget *parent = nullptr);

    bool isEditMode() const { return !m_unitID.isEmpty(); }
    QString title() const;
    FormField *nameField() const { return m_name; }
    FormField *descriptionField() const { return m_description; }
    FormDropDown *statusPicker() const { return m_status; }
    QPushButton *saveButton() const { return m_save; }
    UnitList *unitList() const { return m_list; }

    // Back to the product form; also the system back action's way.
    void onBackPressed();

private:
    QCoro::Task<> submitForm();

    QString m_unitID;
    EditFormHeader *m_header;
    FormField *m_name;
    FormField *m_description;
    FormDropDown *m_status;
    QPushButton *m_save;
    FormBlock *m_block;
    UnitList *m_list;
};
