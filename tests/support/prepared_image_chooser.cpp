#include "prepared_image_chooser.h"

#include "test_env.h"

#include <QColor>
#include <QDir>
#include <QFuture>
#include <QImage>

#include <QCoro/QCoroFuture>

namespace vantro_test {

QCoro::Task<std::optional<QString>> PreparedImageChooser::choose(QWidget *context, Source source)
{
    Q_UNUSED(context);
    asked.append(source);
    if (answers.isEmpty())
        co_return std::nullopt;
    co_return answers.takeFirst();
}

QCoro::Task<picked_picture::Picked> PreparedImageChooser::read(QString path)
{
    if (const auto held = m_held.value(path)) {
        QFuture<void> released = held->future();
        co_await released;
    }
    auto reading = picked_picture::read(std::move(path));
    picked_picture::Picked picked = co_await reading;
    ++readsEnded;
    co_return picked;
}

void PreparedImageChooser::hold(const QString &path)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    m_held.insert(path, promise);
}

void PreparedImageChooser::release(const QString &path)
{
    if (const auto held = m_held.take(path))
        held->finish();
}

PreparedImageChooser &PreparedImageChooser::install()
{
    auto chooser = std::make_unique<PreparedImageChooser>();
    PreparedImageChooser &installed = *chooser;
    ImageChooser::install(std::move(chooser));
    return installed;
}

QString writePicture(const QString &name, const QColor &color, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(color);
    // Never the working folder: a test run would leave its pictures there.
    if (homePath().isEmpty())
        qFatal("writePicture needs the test's home folder (VANTRO_TEST_MAIN)");
    const QString path = QDir(homePath()).filePath(name);
    image.save(path, "PNG");
    return path;
}

} // namespace vantro_test
