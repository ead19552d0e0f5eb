#include "mag_plugin.h"

#include "mag_handler.h"

QImageIOPlugin::Capabilities MAGPlugin::capabilities(QIODevice* device,
	const QByteArray& format) const
{
	if (format == "mag")
		return CanRead | CanWrite;
	if (format == "mki")
		return CanRead;
	if (!format.isEmpty() || device == nullptr || !device->isOpen())
		return {};
	// Asked of a device alone, a plugin tells what it could do there: read
	// a file it recognises, write to a device open for writing (as MAG).
	Capabilities capabilities;
	if (device->isReadable() && MAGHandler::canRead(device))
		capabilities |= CanRead;
	if (device->isWritable())
		capabilities |= CanWrite;
	return capabilities;
}

QImageIOHandler* MAGPlugin::create(QIODevice* device, const QByteArray& format) const
{
	auto* handler = new MAGHandler;
	handler->setDevice(device);
	handler->setFormat(format.isEmpty() ? QByteArray("mag") : format);
	return handler;
}
