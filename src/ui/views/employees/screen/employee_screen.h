#pragma once

#include "schema/employee_schema.h"
#include "views/components/record_list_model.h"
#include "views/components/screen.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>

#include <memory>

class QLabel;
class QStackedWidget;
class QToolButton;
class RecordGridView;
class SwipeToDeleteCard;

// "/employees": the store's employees as cards. "Add", a card's edit,
// permission and delete actions each ask for the permission "Employee";
// one's own card may be edited without it, never its permissions.
class EmployeeScreen : public Screen
{
    Q_OBJECT
public:
    using Model = RecordListModel<EmployeeSchema>;
    static constexpr int kCardHeight = 215;

    EmployeeScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);

    Model *model() const { return m_model; }
    RecordGridView *grid() const { return m_grid; }
    // True once the first list request has answered.
    bool isLoaded() const { return m_loaded; }

    // The delete sequence of a confirmed card: pause, progress dialog, delete.
    QCoro::Task<> delete_(std::shared_ptr<EmployeeSchema> employee);

protected:
    void refresh() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> load();
    QCoro::Task<> add();
    QCoro::Task<> edit(QString employeeID);
    QCoro::Task<> changePermission(QString employeeID);
    QCoro::Task<bool> askDelete(QPointer<SwipeToDeleteCard> card);
    QCoro::Task<bool> allowed();
    QWidget *makeCard(QWidget *parent);
    void bindCard(QWidget *card, const QModelIndex &index);
    void showPhoto(QWidget *card, const EmployeeSchema &employee);
    QCoro::Task<> downloadPhoto(QString url);
    void applyTheme();
    void updateBackArrow();

    Model *m_model;
    QToolButton *m_back;
    QLabel *m_title;
    QToolButton *m_add;
    QStackedWidget *m_body;
    QLabel *m_empty;
    RecordGridView *m_grid;
    QHash<QString, QImage> m_photos; // downloaded photos by address
    QSet<QString> m_downloading;
    bool m_loaded = false;
};
