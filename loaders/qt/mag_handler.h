// Reads a MAKI or MAG file from a device, or writes a MAG file to it.
// The sub-types "16" and "256" choose the colours a written file may
// have; the add-on's initial choice, 256, holds otherwise.
#pragma once

#include <QImageIOHandler>
#include <QMap>
#include <QString>

class MAGHandler : public QImageIOHandler {
public:
	bool canRead() const override;
	bool read(QImage* image) override;
	bool write(const QImage& image) override;

	QVariant option(ImageOption option) const override;
	void setOption(ImageOption option, const QVariant& value) override;
	bool supportsOption(ImageOption option) const override;

	// Whether the device's next bytes begin a MAKI or MAG file; the device
	// is left where it was.
	static bool canRead(QIODevice* device);

private:
	bool WriteMAG(const QImage& image);

	QByteArray fSubType;
	QMap<QString, QString> fTexts;  // given to the writer
};
