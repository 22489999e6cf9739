#pragma once

#include <QString>
#include <stdexcept>

// Failures that reach the awaiter of an asynchronous operation.
class VantroError : public std::runtime_error
{
public:
    explicit VantroError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};

// The local database refused or failed a statement.
class DbError : public VantroError
{
    using VantroError::VantroError;
};

// A write refused because a record it needs was deleted on this device (its
// delete queued or gone): nothing was stored, and the message says which.
class DeletedHereError : public DbError
{
    using DbError::DbError;
};

// A value that is not of the expected kind (a field that is not text, bad base64, ...).
class FormatError : public VantroError
{
    using VantroError::VantroError;
};

// A file or folder could not be read or written.
class FileError : public VantroError
{
    using VantroError::VantroError;
};

// A request that could not be made or whose answer could not be used.
class NetworkError : public VantroError
{
    using VantroError::VantroError;
};
