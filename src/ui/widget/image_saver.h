#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

// Saves a picture on the device and opens it in the system's viewer. Only
// phones have such a service; on desktop systems nothing is saved. Tests
// install a saver that records what it was given.
class ImageSaver
{
public:
    virtual ~ImageSaver() = default;

    // The picture at an address of the image host; true once saved and shown.
    virtual QCoro::Task<bool> saveAddress(QString address) = 0;
    // Picture bytes held by the device itself; true once saved and shown.
    virtual QCoro::Task<bool> saveBytes(QByteArray bytes) = 0;

    // The saver of the run (the desktop one, which saves nothing, unless one was installed).
    static ImageSaver &current();
    // Replaces the saver of the run; null restores the desktop one.
    static void install(std::unique_ptr<ImageSaver> saver);

    // Whether the address names the image host (never any other host).
    static bool isImageHostAddress(const QString &address);
    // Hands a picture to the saver: an image-host address as an address,
    // base64 text decoded into bytes; anything else is not saved.
    static QCoro::Task<bool> save(QString file, bool isAddress);
};

// Desktop systems: no saving service; every request answers false.
class DesktopImageSaver : public ImageSaver
{
public:
    QCoro::Task<bool> saveAddress(QString address) override;
    QCoro::Task<bool> saveBytes(QByteArray bytes) override;
};
