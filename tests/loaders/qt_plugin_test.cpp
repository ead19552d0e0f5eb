// The Qt image-format plugin as Qt programs use it: Qt finds it through
// QT_PLUGIN_PATH, QImageReader recognises the files by content, and the
// pictures must be exactly the add-on's; a picture written as MAG through
// QImageWriter reads back equal.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageIOPlugin>
#include <QImageWriter>
#include <QPluginLoader>

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <thread>

#include "loader_cases.h"

namespace {

// Qt reads both variables once, when it first looks for plugins.
[[maybe_unused]] const bool kEnvironment = [] {
	::setenv("QT_PLUGIN_PATH", HG_QT_PLUGINS, 1);
	::setenv("QT_QPA_PLATFORM", "offscreen", 1);
	return true;
}();

RgbImage pixels_of(const QImage& image)
{
	const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
	return packed_rgb(rgb.constBits(), size_t(rgb.bytesPerLine()), uint32(rgb.width()),
		uint32(rgb.height()), 3);
}

QImage image_of(const RgbImage& picture)
{
	QImage image(picture.rows.data(), int(picture.width), int(picture.height),
		int(picture.width * 3), QImage::Format_RGB888);
	return image.copy();
}

QByteArray bytes_of(const std::vector<uint8>& file)
{
	return QByteArray(reinterpret_cast<const char*>(file.data()), int(file.size()));
}

}  // namespace

TEST(QtPlugin, EveryPictureByContentAsTheAddOnDecodesIt)
{
	const std::vector<LoaderCase> pictures = every_picture();
	ASSERT_FALSE(pictures.empty());
	for (const LoaderCase& picture : pictures) {
		SCOPED_TRACE(picture.name);
		const RgbImage expected = addon_decoding(picture.file);
		ASSERT_GT(expected.width, 0u);

		QImageReader reader(QString::fromStdString(file_without_extension(picture.name, picture.file)));
		ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
		EXPECT_EQ(reader.format(), picture.name.find(".mki") != std::string::npos ? "mki" : "mag");
		EXPECT_EQ(reader.size(), QSize(int(expected.width), int(expected.height)));
		const QImage image = reader.read();
		ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
		const RgbImage seen = pixels_of(image);
		ASSERT_EQ(seen.width, expected.width);
		ASSERT_EQ(seen.height, expected.height);
		EXPECT_TRUE(seen.rows == expected.rows) << "pixels differ";
	}
}

TEST(QtPlugin, BrokenFilesGiveNoPicture)
{
	for (const BrokenCase& broken : broken_pictures()) {
		SCOPED_TRACE(broken.name);
		QByteArray data = bytes_of(broken.file);
		QBuffer buffer(&data);
		buffer.open(QIODevice::ReadOnly);
		QImageReader reader(&buffer);
		QImage image;
		EXPECT_FALSE(reader.read(&image));
		EXPECT_TRUE(image.isNull());
	}
}

TEST(QtPlugin, HugeClaimsCostLittleMemory)
{
	for (const BrokenCase& broken : broken_pictures()) {
		if (broken.claim == Claim::kOrdinary)
			continue;
		SCOPED_TRACE(broken.name);
		const long kilobytes = peak_kilobytes_of(
			[](const std::vector<uint8>& file) {
				QByteArray data = bytes_of(file);
				QBuffer buffer(&data);
				buffer.open(QIODevice::ReadOnly);
				QImageReader(&buffer).read();
			},
			broken.file);
		EXPECT_LT(kilobytes, 200 * 1024);
	}
}

// A picture at the front of a 1.3 GB file: the plugin reads only the
// picture's bytes, within an address space of 1 GiB. The child ends with
// status 0 only when the picture came out as the add-on decodes it.
TEST(QtPlugin, HugeFilesAreReadOnlyAsFarAsThePictureNeeds)
{
	const long kilobytes = peak_kilobytes_reading_huge_file(
		[](const std::vector<uint8>& file) {
			const RgbImage expected = addon_decoding(file);
			const QImage image = QImageReader(QString::fromStdString(picture_in_huge_file(file))).read();
			if (image.isNull() || pixels_of(image).rows != expected.rows)
				::_exit(3);
		});
	EXPECT_LT(kilobytes, 200 * 1024);
}

// A device that runs forwards only (a FIFO): the plugin reads it once,
// keeping what the add-on may read again.
TEST(QtPlugin, ReadsADeviceThatRunsForwardsOnly)
{
	for (const LoaderCase& picture : every_picture()) {
		SCOPED_TRACE(picture.name);
		const std::string path = file_without_extension("fifo", {});
		std::remove(path.c_str());
		ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
		std::thread writer([&] {
			std::ofstream(path, std::ios::binary).write(
				reinterpret_cast<const char*>(picture.file.data()), std::streamsize(picture.file.size()));
		});
		QFile fifo(QString::fromStdString(path));
		const bool opened = fifo.open(QIODevice::ReadOnly);
		const bool forwardsOnly = fifo.isSequential();
		const QImage image = opened ? QImageReader(&fifo, "mag").read() : QImage();
		fifo.close();
		writer.join();
		std::remove(path.c_str());
		ASSERT_TRUE(opened && forwardsOnly);
		ASSERT_FALSE(image.isNull());
		EXPECT_TRUE(pixels_of(image).rows == addon_decoding(picture.file).rows);
	}
}

// A device that fails partway through the picture (a disk's read error, a
// file on a share that went away): no picture, and the plugin says that
// the file could not be read, not that it is damaged.
TEST(QtPlugin, ADeviceThatFailsToReadIsNotCalledDamaged)
{
	class FailingDevice : public QBuffer {
	public:
		FailingDevice(QByteArray* data, qint64 failAt) : QBuffer(data), fFailAt(failAt) {}

	protected:
		qint64 readData(char* data, qint64 size) override
		{
			if (pos() >= fFailAt)
				return -1;
			return QBuffer::readData(data, std::min(size, fFailAt - pos()));
		}

	private:
		const qint64 fFailAt;
	};
	static QStringList warnings;
	const QtMessageHandler previous = qInstallMessageHandler(
		[](QtMsgType, const QMessageLogContext&, const QString& text) { warnings.append(text); });
	const LoaderCase picture = every_picture().front();
	QByteArray data = bytes_of(picture.file);
	FailingDevice device(&data, data.size() / 2);
	device.open(QIODevice::ReadOnly);
	const QImage image = QImageReader(&device, "mag").read();
	qInstallMessageHandler(previous);
	EXPECT_TRUE(image.isNull());
	EXPECT_TRUE(warnings.contains(QStringLiteral("the file could not be read")))
		<< warnings.join(QStringLiteral("; ")).toStdString();
}

TEST(QtPlugin, WritesMAGThatReadsBackEqual)
{
	for (const SaveCase& test : save_cases()) {
		SCOPED_TRACE(test.name);
		const RgbImage picture = drawn_picture(61, 37, test.colours);
		QByteArray data;
		QBuffer buffer(&data);
		buffer.open(QIODevice::WriteOnly);
		QImageWriter writer(&buffer, "mag");
		EXPECT_TRUE(writer.supportedSubTypes().contains("16"));
		if (test.asked)
			writer.setSubType(test.asked);
		ASSERT_TRUE(writer.write(image_of(picture))) << writer.errorString().toStdString();
		buffer.close();
		expect_saved(test, picture, std::vector<uint8>(data.begin(), data.end()),
			pixels_of(QImage::fromData(data)));
	}
}

// The texts a picture has, or a writer is given, are the MAG file's user
// name and comment, which a reader tells before and after reading it.
TEST(QtPlugin, WrittenMAGKeepsTheTexts)
{
	struct Case {
		const char* name;
		QString pictureAuthor, pictureComment;  // the picture's own texts
		QString writerComment;                  // given to the writer, when not empty
		QString author, comment;  // as read back: without an author, the writer's own name
	};
	const Case cases[] = {
		{"the picture's", QStringLiteral("\u8B0E"), QStringLiteral("drawn"), {},
			QStringLiteral("\u8B0E"), QStringLiteral("drawn")},
		{"the writer's over the picture's", QStringLiteral("a"), QStringLiteral("drawn"),
			QStringLiteral("written"), QStringLiteral("a"), QStringLiteral("written")},
		{"what Shift-JIS lacks as ?", QStringLiteral("caf\u00E9"), {}, {}, QStringLiteral("caf?"),
			{}},
		{"none", {}, {}, {}, QStringLiteral("Halvorengraphe v002"), {}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		QImage image = image_of(drawn_picture(16, 8, 16));
		if (!c.pictureAuthor.isEmpty())
			image.setText(QStringLiteral("Author"), c.pictureAuthor);
		if (!c.pictureComment.isEmpty())
			image.setText(QStringLiteral("Comment"), c.pictureComment);
		QByteArray data;
		QBuffer buffer(&data);
		buffer.open(QIODevice::WriteOnly);
		QImageWriter writer(&buffer, "mag");
		if (!c.writerComment.isEmpty())
			writer.setText(QStringLiteral("Comment"), c.writerComment);
		ASSERT_TRUE(writer.write(image)) << writer.errorString().toStdString();
		buffer.close();
		QBuffer saved(&data);
		QImageReader reader(&saved);
		EXPECT_EQ(reader.text(QStringLiteral("Author")), c.author);
		EXPECT_EQ(reader.text(QStringLiteral("Comment")), c.comment);
		const QImage back = reader.read();
		EXPECT_EQ(back.text(QStringLiteral("Author")), c.author);
		EXPECT_EQ(back.text(QStringLiteral("Comment")), c.comment);
	}
}

// What the plugin says it can do, as Qt asks it: by format name, or of a
// device alone, where it reads what it recognises and writes where the
// device takes writing.
TEST(QtPlugin, CapabilitiesFollowTheFormatOrTheDevice)
{
	QPluginLoader loader(HG_QT_PLUGINS "/imageformats/libhalvorengraphe-mag.so");
	auto* plugin = qobject_cast<QImageIOPlugin*>(loader.instance());
	ASSERT_NE(plugin, nullptr) << loader.errorString().toStdString();
	const RgbImage picture = drawn_picture(16, 8, 16);
	std::vector<uint8> mag;
	{
		QBuffer buffer;
		buffer.open(QIODevice::WriteOnly);
		QImageWriter writer(&buffer, "mag");
		ASSERT_TRUE(writer.write(image_of(picture)));
		mag.assign(buffer.data().begin(), buffer.data().end());
	}
	using C = QImageIOPlugin::Capabilities;
	const struct {
		const char* name;
		const char* format;
		std::vector<uint8> content;
		QIODevice::OpenMode mode;
		C expected;
	} kCases[] = {
		{"mag by name", "mag", {}, QIODevice::NotOpen, C(QImageIOPlugin::CanRead | QImageIOPlugin::CanWrite)},
		{"mki by name", "mki", {}, QIODevice::NotOpen, C(QImageIOPlugin::CanRead)},
		{"another format", "png", mag, QIODevice::ReadWrite, C()},
		{"a MAG file to read", "", mag, QIODevice::ReadOnly, C(QImageIOPlugin::CanRead)},
		{"a MAG file open both ways", "", mag, QIODevice::ReadWrite,
			C(QImageIOPlugin::CanRead | QImageIOPlugin::CanWrite)},
		{"an empty device to write", "", {}, QIODevice::WriteOnly, C(QImageIOPlugin::CanWrite)},
		{"something else to read", "", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, QIODevice::ReadOnly, C()},
		{"a closed device", "", mag, QIODevice::NotOpen, C()},
	};
	for (const auto& c : kCases) {
		SCOPED_TRACE(c.name);
		QByteArray data = bytes_of(c.content);
		QBuffer buffer(&data);
		if (c.mode != QIODevice::NotOpen)
			buffer.open(c.mode);
		EXPECT_EQ(int(plugin->capabilities(&buffer, c.format)), int(c.expected));
		if (buffer.isOpen()) {
			EXPECT_EQ(buffer.pos(), 0) << "the device is left where it was";
		}
	}
}
