/*
 * Connects Qt's image reading and writing to the translator add-on, which does the decoding and
 * encoding. Reading wraps the device in a SourceIO and lets decode_picture fill a QImage through
 * QImageMaker; writing converts the image to RGB888, has encode_mag build the whole file in memory
 * and then sends it to the device. The size and the texts come from a probe that only peeks, so
 * asking for them does not disturb a later read. Options set beforehand stay in fSubType and
 * fTexts until WriteMAG uses them. Failures inside read and write end as a logged warning or a
 * plain false.
 */
#include "mag_handler.h"

#include <QImage>
#include <QIODevice>
#include <QList>
#include <QLoggingCategory>
#include <QPair>
#include <QStringList>
#include <QVariant>

#include <vector>

#include "../common/addon_roster.h"
#include "../common/picture_codec.h"
#include "../common/source_io.h"

// Programs show or silence the plugin's warnings by this category
// (QT_LOGGING_RULES="halvorengraphe.mag.warning=false").
Q_LOGGING_CATEGORY(magPlugin, "halvorengraphe.mag")

namespace {

// The trailing spaces count: canRead compares exactly kSignatureSize bytes, so an entry of another
// length would break the match.
constexpr const char* kSignatures[] = {"MAKI02  ", "MAKI01A ", "MAKI01B "};
constexpr int kSignatureSize = 8;
const QByteArray kSubTypes[] = {"16", "256"};

const TranslatorRoster* roster_or_warning()
{
	std::string problem;
	const TranslatorRoster* roster
		= addon_roster({HG_TRANSLATORS_FROM_MODULE, HG_BUILD_TRANSLATORS_FROM_MODULE}, &problem);
	if (roster == nullptr)
		qCWarning(magPlugin, "%s", problem.c_str());
	return roster;
}

// The texts of a record under the keys Qt's PNG handler gives a PNG's.
const QString kAuthorKey = QStringLiteral("Author");
const QString kCommentKey = QStringLiteral("Comment");

// Empty texts are left out, so neither an image nor a description gets a key without a text.
QList<QPair<QString, QString>> record_texts(const PictureRecord& record)
{
	QList<QPair<QString, QString>> texts;
	if (!record.author.empty())
		texts.append({kAuthorKey, QString::fromStdString(record.author)});
	if (!record.comment.empty())
		texts.append({kCommentKey, QString::fromStdString(record.comment)});
	return texts;
}

// Lets the decoder write straight into the QImage's own memory. The image is borrowed and must
// outlive the maker.
class QImageMaker : public PictureMaker {
public:
	explicit QImageMaker(QImage* image) : fImage(image) {}

	status_t Prepare(uint32 width, uint32 height, RgbPicture* picture) override
	{
		*fImage = QImage(int(width), int(height), QImage::Format_RGB888);
		// QImage reports a failed allocation or an impossible size by being null, not by throwing.
		if (fImage->isNull())
			return B_NO_MEMORY;
		picture->pixels = fImage->bits();
		// QImage pads rows to 4 bytes: at width 5 a row has 15 bytes of pixels but a stride of 16.
		picture->stride = size_t(fImage->bytesPerLine());
		return B_OK;
	}

	// Must follow Prepare, which replaces the whole image and any texts set on it.
	void Record(const PictureRecord& record) override
	{
		for (const auto& [key, text] : record_texts(record))
			fImage->setText(key, text);
	}

private:
	QImage* fImage;
};

PictureProbe probe(QIODevice* device)
{
	const TranslatorRoster* roster = roster_or_warning();
	if (roster == nullptr)
		return {};
	// The headers are at the front, after the comment: as far as decoding
	// reads before it knows the picture's size.
	const QByteArray head = device->peek(qint64(read_allowance()));
	return probe_picture(*roster, reinterpret_cast<const uint8*>(head.constData()),
		size_t(head.size()));
}

}  // namespace

bool MAGHandler::canRead(QIODevice* device)
{
	// A device with fewer bytes left gives a shorter array, which equals no signature.
	const QByteArray head = device->peek(kSignatureSize);
	for (const char* signature : kSignatures) {
		if (head == QByteArray(signature, kSignatureSize))
			return true;
	}
	return false;
}

bool MAGHandler::canRead() const
{
	if (device() == nullptr || !canRead(device()))
		return false;
	// QImageIOHandler::setFormat is not const, hence the cast; the signature decides the format,
	// whatever was set before.
	const_cast<MAGHandler*>(this)->setFormat(device()->peek(kSignatureSize) == "MAKI02  "
		? QByteArray("mag") : QByteArray("mki"));
	return true;
}

// The device is read as the add-on asks for it, from where it stands: a
// small picture at the front of a huge file costs only its own bytes.
bool MAGHandler::read(QImage* image)
{
	const TranslatorRoster* roster = roster_or_warning();
	QIODevice* source = device();
	if (roster == nullptr || source == nullptr)
		return false;
	try {
		const qint64 start = source->pos();
		SourceIO::SeekTo seekTo;
		// Offsets count from where the picture starts: with start 100, offset 20 seeks to 120. A
		// sequential device cannot seek, so seekTo stays empty.
		if (!source->isSequential())
			seekTo = [source, start](uint64 offset) { return source->seek(start + qint64(offset)); };
		SourceIO in(
			[source](void* buffer, size_t size) -> ssize_t {
				return ssize_t(source->read(static_cast<char*>(buffer), qint64(size)));
			},
			seekTo);
		// Decoding goes to a local image, so a failure leaves the caller's image as it was.
		QImage decoded;
		QImageMaker maker(&decoded);
		if (auto failure = decode_picture(*roster, in, maker)) {
			qCWarning(magPlugin, "%s", failure->text.c_str());
			return false;
		}
		*image = decoded;
		return true;
	} catch (...) {
		// Nothing may leave a plugin into the program that loads a picture.
		qCWarning(magPlugin, "%s", failure_text(FailureKind::kNoMemory).c_str());
		return false;
	}
}

bool MAGHandler::write(const QImage& image)
{
	try {
		return WriteMAG(image);
	} catch (...) {
		qCWarning(magPlugin, "%s", failure_text(FailureKind::kNoMemory).c_str());
		return false;
	}
}

bool MAGHandler::WriteMAG(const QImage& image)
{
	const TranslatorRoster* roster = roster_or_warning();
	if (roster == nullptr || device() == nullptr || image.isNull())
		return false;
	// Must live until encode_mag returns, since source.pixels points into it.
	const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
	if (rgb.isNull()) {
		qCWarning(magPlugin, "%s", failure_text(FailureKind::kNoMemory).c_str());
		return false;
	}
	RgbSource source;
	source.pixels = rgb.constBits();
	source.stride = size_t(rgb.bytesPerLine());
	source.width = uint32(rgb.width());
	source.height = uint32(rgb.height());
	source.channels = 3;
	// toInt cannot fail here, as setOption stores only "16" or "256".
	const int colours = fSubType.isEmpty() ? kDefaultMAGColours : fSubType.toInt();
	// The picture's own texts (as a MAG or PNG file read gave them) unless
	// the writer was given others.
	PictureRecord record;
	// The image's own text is used only when the key is absent from fTexts; an empty text given to
	// the writer still replaces it.
	record.author = fTexts.value(kAuthorKey, image.text(kAuthorKey)).toStdString();
	record.comment = fTexts.value(kCommentKey, image.text(kCommentKey)).toStdString();
	std::vector<uint8> file;
	if (auto failure = encode_mag(*roster, source, colours, &file, record)) {
		qCWarning(magPlugin, "%s", failure->text.c_str());
		return false;
	}
	// A partial write counts as a failure.
	return device()->write(reinterpret_cast<const char*>(file.data()), qint64(file.size()))
		== qint64(file.size());
}

QVariant MAGHandler::option(ImageOption option) const
{
	if (option == ImageFormat)
		return QImage::Format_RGB888;
	if (option == SupportedSubTypes)
		return QVariant::fromValue(QList<QByteArray>(std::begin(kSubTypes), std::end(kSubTypes)));
	if (option == SubType)
		return fSubType;
	if ((option != Size && option != Description) || device() == nullptr)
		return {};
	PictureProbe picture;
	try {
		picture = probe(device());
	} catch (...) {
		return {};
	}
	if (option == Size)
		return picture.known ? QVariant(QSize(int(picture.width), int(picture.height))) : QVariant();
	// "Key: text" pairs, as QImageReader::text takes them apart.
	QStringList pairs;
	for (const auto& [key, text] : record_texts(picture.record))
		pairs.append(key + QStringLiteral(": ") + text);
	return pairs.join(QStringLiteral("\n\n"));
}

void MAGHandler::setOption(ImageOption option, const QVariant& value)
{
	// QImageWriter::setText hands its texts over as "Key: text" pairs.
	if (option == Description) {
		for (const QString& pair : value.toString().split(QStringLiteral("\n\n"))) {
			// The first ": " separates key from text, so "Comment: a: b" gives "Comment" and "a:
			// b". Pairs without a separator or with an empty key are dropped.
			const int colon = pair.indexOf(QStringLiteral(": "));
			if (colon > 0)
				fTexts.insert(pair.left(colon), pair.mid(colon + 2));
		}
		return;
	}
	if (option != SubType)
		return;
	const QByteArray subType = value.toByteArray();
	// An unknown sub-type is ignored and the earlier choice stays.
	for (const QByteArray& known : kSubTypes) {
		if (subType == known)
			fSubType = subType;
	}
}

bool MAGHandler::supportsOption(ImageOption option) const
{
	return option == ImageFormat || option == Size || option == SubType
		|| option == SupportedSubTypes || option == Description;
}
