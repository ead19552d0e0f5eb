// The Qt image-format plugin of MAKI and MAG files, built for Qt 5 and for
// Qt 6: Qt programs read both and write MAG through it, decided by content
// when the name does not tell. The add-on does the decoding and encoding
// (see ../common).
#pragma once

#include <QImageIOPlugin>

class MAGPlugin : public QImageIOPlugin {
	Q_OBJECT
	Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QImageIOHandlerFactoryInterface" FILE "mag.json")

public:
	Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
	QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override;
};
