#include "prepared_image_chooser.h"

#include "test_env.h"

#include <QColor>
#include <QDir>
#include <QImage>

namespace vantro_test {

QCoro::Task<std::optional<QString>> PreparedImageChooser::choose(QWidget *context, Source source)
{
    Q_UNUSED(context);
    asked.append(source);
    if (answers.isEmpty())
        co_return std::nullopt;
    co_return answers.takeFirst();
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
    const QString path = QDir(homePath()).filePath(name);
    image.save(path, "PNG");
    return path;
}

} // namespace vantro_test
