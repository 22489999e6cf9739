#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// The system's credential storage as plain results, for Credentials. The
// storage library sits in a module loaded with the first credential read or
// written (helper/credential_store_module.cpp), not at every start.
namespace credential_store {

struct Result
{
    enum class Outcome {
        Done,
        NotFound, // no such entry
        Failed,   // no storage on this system, it refused, or another error
    };
    Outcome outcome = Outcome::Failed;
    QString text; // what a read found
    QString errorString;
};

struct Functions
{
    QCoro::Task<Result> (*write)(QString service, QString key, QString value);
    QCoro::Task<Result> (*read)(QString service, QString key);
    QCoro::Task<Result> (*remove)(QString service, QString key);
};

// The module's functions, loaded on first use; null, with a warning, when the
// module cannot be loaded.
const Functions *functions();

} // namespace credential_store
