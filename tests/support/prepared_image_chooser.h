#pragma once

#include "widget/image_chooser.h"

#include <QHash>
#include <QList>
#include <QPromise>
#include <QString>

#include <memory>
#include <optional>

namespace vantro_test {

// Answers the forms' picture choices in place of the file dialog: the
// prepared answers in turn (a path, or none for a cancel), then cancels.
// Remembers which action asked.
class PreparedImageChooser : public ImageChooser
{
public:
    QCoro::Task<std::optional<QString>> choose(QWidget *context, Source source) override;
    // The file read as the app reads it; a held path waits for release().
    QCoro::Task<picked_picture::Picked> read(QString path) override;

    // Holds the reading of `path` (a slow read) until release(path).
    void hold(const QString &path);
    void release(const QString &path);

    QList<std::optional<QString>> answers;
    QList<Source> asked;
    int readsEnded = 0; // reads that have given their result

    // Installs a new chooser for the run and returns it (owned by the run).
    static PreparedImageChooser &install();

private:
    QHash<QString, std::shared_ptr<QPromise<void>>> m_held;
};

// Writes a small picture of one colour as a PNG file under the test's home
// folder and returns its path.
QString writePicture(const QString &name, const QColor &color, int size = 40);

} // namespace vantro_test
