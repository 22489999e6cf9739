#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>
#include <optional>

// A picture the user picks from a file, made fit to be stored: every screen
// must be able to show it again and the image host's download must take it.
namespace picked_picture {

// Pixels a stored picture may have. Qt refuses to decode an image above 128
// MB (four bytes a pixel); a picture beyond this is brought within it.
inline constexpr qint64 kMaxPixels = 30'000'000;
// Pixels of the largest picture scaled down at the pick (a 22,000 pixel
// square); one beyond would hold the pick for minutes and is refused.
inline constexpr qint64 kMaxPickedPixels = 500'000'000;

inline const QString kUnreadable = QStringLiteral("The file cannot be read");
inline const QString kNotAPicture = QStringLiteral("The file is not a picture");
inline const QString kNotWritten = QStringLiteral("The picture could not be saved");
inline const QString kTooLarge =
    QStringLiteral("The picture is too large to be shown: pick a smaller one");

struct Picked
{
    QByteArray bytes; // what is stored and uploaded
    QString error;    // why the file was refused; empty when it was taken
    bool taken() const { return error.isEmpty(); }
};

// The bytes unchanged when Qt shows them and the download takes them (at
// most func_helper::kMaxImageBytes); else the picture scaled to fit and
// encoded again (JPEG, or PNG where it has transparency), its pixels turned
// the way the photo was taken, since the new encoding carries no orientation
// tag. A file that is not a picture is refused.
Picked fit(QByteArray bytes);
// The file's bytes, read once, through fit().
Picked fromFile(const QString &path);
// fromFile() on a thread of its own: a large picture takes seconds to scale.
QCoro::Task<Picked> read(QString path);

// Picked bytes written to a file of the program's own for their upload, so
// the upload sends the bytes read at the pick whatever happened to the
// chosen file since. The file is removed with the object; one that write()
// made, in a temporary folder of its own, goes with that folder.
class UploadFile
{
public:
    // None for no bytes, and when the file cannot be written.
    static QCoro::Task<std::shared_ptr<UploadFile>> write(std::optional<QByteArray> bytes);
    explicit UploadFile(QString path);
    ~UploadFile();
    UploadFile(const UploadFile &) = delete;
    UploadFile &operator=(const UploadFile &) = delete;
    const QString &path() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QTemporaryDir> m_folder;
};

// The path of an upload file, or none.
inline std::optional<QString> pathOf(const std::shared_ptr<UploadFile> &file)
{
    return file ? std::optional<QString>(file->path()) : std::nullopt;
}

// A save whose upload takes the picked bytes: `send(file)` runs with the
// bytes written to an upload file (none without bytes), removed once the save
// has ended. A file that cannot be written fails the save with kNotWritten
// in the answer {"status", "response"}.
template<typename Send>
QCoro::Task<QVariantMap> sendWithPicture(std::optional<QByteArray> bytes, Send send)
{
    auto writing = UploadFile::write(bytes);
    const std::shared_ptr<UploadFile> upload = co_await writing;
    if (bytes && !bytes->isEmpty() && !upload)
        co_return QVariantMap{{QStringLiteral("status"), false},
                              {QStringLiteral("response"), kNotWritten}};
    auto sending = send(pathOf(upload));
    co_return co_await sending;
}

} // namespace picked_picture
