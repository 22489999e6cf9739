#include "schema/employee_schema.h"

#include "schema/record_map.h"

using namespace record_map;

EmployeeSchema EmployeeSchema::fromMap(const QVariantMap &map)
{
    EmployeeSchema r;
    r.employeeID = readText(map, QStringLiteral("employeeID"));
    r.storeID = readText(map, QStringLiteral("storeID"));
    r.employeeName = readText(map, QStringLiteral("employee"));
    r.mobile = readText(map, QStringLiteral("mobile"));
    r.address = readText(map, QStringLiteral("address"));
    r.email = readText(map, QStringLiteral("email"));
    r.gender = readText(map, QStringLiteral("gender"));
    r.password = readText(map, QStringLiteral("password"));
    r.lastLogin = readText(map, QStringLiteral("lastLogin"));
    r.profileImage = readText(map, QStringLiteral("profileImage"));
    r.supplierPerm = readInt(map, QStringLiteral("supplierPerm"));
    r.invoicePerm = readInt(map, QStringLiteral("invoicePerm"));
    r.purchasePerm = readInt(map, QStringLiteral("purchasePerm"));
    r.productPerm = readInt(map, QStringLiteral("productPerm"));
    r.customerPerm = readInt(map, QStringLiteral("customerPerm"));
    r.categoryPerm = readInt(map, QStringLiteral("categoryPerm"));
    r.employeePerm = readInt(map, QStringLiteral("employeePerm"));
    r.backupPerm = readInt(map, QStringLiteral("backupPerm"));
    r.storePerm = readInt(map, QStringLiteral("storePerm"));
    r.createdAt = readText(map, QStringLiteral("createdAt"));
    r.updatedAt = readText(map, QStringLiteral("updatedAt"));
    r.url = readBool(map, QStringLiteral("url"));
    r.jwt = readText(map, QStringLiteral("jwt"));
    return r;
}

QVariantMap EmployeeSchema::toMap() const
{
    QVariantMap m;
    put(m, QStringLiteral("employeeID"), employeeID);
    put(m, QStringLiteral("storeID"), storeID);
    put(m, QStringLiteral("employee"), employeeName);
    put(m, QStringLiteral("mobile"), mobile);
    put(m, QStringLiteral("address"), address);
    put(m, QStringLiteral("email"), email);
    put(m, QStringLiteral("gender"), gender);
    put(m, QStringLiteral("password"), password);
    put(m, QStringLiteral("lastLogin"), lastLogin);
    put(m, QStringLiteral("profileImage"), profileImage);
    put(m, QStringLiteral("supplierPerm"), supplierPerm);
    put(m, QStringLiteral("invoicePerm"), invoicePerm);
    put(m, QStringLiteral("purchasePerm"), purchasePerm);
    put(m, QStringLiteral("productPerm"), productPerm);
    put(m, QStringLiteral("customerPerm"), customerPerm);
    put(m, QStringLiteral("categoryPerm"), categoryPerm);
    put(m, QStringLiteral("employeePerm"), employeePerm);
    put(m, QStringLiteral("backupPerm"), backupPerm);
    put(m, QStringLiteral("storePerm"), storePerm);
    put(m, QStringLiteral("createdAt"), createdAt);
    put(m, QStringLiteral("updatedAt"), updatedAt);
    return m;
}

const QList<EmployeeFlag> &employeeFlags()
{
    static const QList<EmployeeFlag> flags{
        {"supplierPerm", &EmployeeSchema::supplierPerm},
        {"invoicePerm", &EmployeeSchema::invoicePerm},
        {"purchasePerm", &EmployeeSchema::purchasePerm},
        {"productPerm", &EmployeeSchema::productPerm},
        {"customerPerm", &EmployeeSchema::customerPerm},
        {"categoryPerm", &EmployeeSchema::categoryPerm},
        {"employeePerm", &EmployeeSchema::employeePerm},
        {"backupPerm", &EmployeeSchema::backupPerm},
        {"storePerm", &EmployeeSchema::storePerm},
    };
    return flags;
}
