#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

class ServiceDouble;

// Picture files as users pick them: broken ones, ones too large for Qt to
// decode, and ones too long for the image host's download.
namespace vantro_test {

// A PNG of the size, red on its left half and blue on its right, written a
// row at a time (Qt would have to hold the whole picture to write it).
QByteArray halvesPng(int width, int height);
// The same picture as a JPEG (held whole while it is written).
QByteArray halvesJpeg(int width, int height);
// A JPEG of the size in four colours as its pixels are stored: red top left,
// green top right, blue bottom left and white bottom right.
QByteArray quartersJpeg(int width, int height);
// The colours of the picture's quarters as it shows, left to right and top to
// bottom: "rgbw" for quartersJpeg's pixels as stored ('?' for another colour).
QString quarters(const QImage &image);
// The JPEG with an Exif segment after its start, as a phone writes it: the
// orientation tag (1 to 8) says how the stored pixels turn to show the photo
// the way it was taken.
QByteArray withOrientation(const QByteArray &jpeg, int orientation);
// A PNG of random pixels, stored without compression: its bytes are more than
// three times its pixels.
QByteArray noisePng(int width, int height);
// The start of a PNG that announces a picture of the size: its header and
// first rows.
QByteArray pngHeader(int width, int height);
// A BMP header that announces a picture of the size, without its pixels.
QByteArray bmpHeader(int width, int height);
// A small PNG cut off halfway.
QByteArray truncatedPng();
// Writes the bytes under the test's home folder and returns the path.
QString writeBytes(const QString &name, const QByteArray &bytes);

// The pictures ("*.jpg") in the user's Documents folder, which no save
// writes to, and in the folder where Vantro writes the pictures it sends.
QStringList documentsPictures();
QStringList sendingPictures();
// Both, as pictures a save left behind.
QStringList picturesLeft();
// Removes the pictures a test left in the sending folder.
void removeSendingPictures();
// Where the files of each request were as it reached the double, while they
// were still on disk: the file parts found in the sending folder (by part
// name), and the pictures then in the Documents folder.
struct PicturesInFlight
{
    QStringList inSendingFolder;
    QStringList inDocuments;
};
std::shared_ptr<PicturesInFlight> watchPicturesInFlight(ServiceDouble &service);

} // namespace vantro_test
