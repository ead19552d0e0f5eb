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
	Capabilities capabilities;
	if (device->isReadable() && MAGHandler::canRead(device))
		capabilities |= CanRead;
	return capabilities;
}

QImageIOHandler* MAGPlugin::create(QIODevice* device, const QByteArray& format) const
{
	auto* handler = new MAGHandler;
	handler->setDevice(device);
	handler->setFormat(format.isEmpty() ? QByteArray("mag") : format);
	return handler;
}
