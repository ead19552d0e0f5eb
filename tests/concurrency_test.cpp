// Translations on many threads at once: each gives exactly what it gives
// alone, and a change of the settings in the middle of a translation
// reaches only translations that start later.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "addon/exports.h"
#include "kits/support/position_io.h"
#include "support/bitmap_fixture.h"
#include "support/maki_encoder.h"
#include "support/type_codes.h"
#include "ui/settings.h"

namespace {

constexpr int kThreads = 16;
constexpr int kRounds = 6;

using Bytes = std::vector<uint8>;

struct Job {
	Bytes input;
	uint32 inType, outType;
};

Bytes translate(const Job& job)
{
	MemoryIO in(job.input.data(), job.input.size());
	MemoryIO out;
	translator_info info{};
	info.type = job.inType;
	if (Translate(&in, &info, nullptr, job.outType, &out) != B_OK)
		return {};
	return out.Contents();
}

// A picture of the given number of colours, different for every seed.
BitmapImage picture(uint32 seed, int32 width, int32 height, int colours)
{
	std::mt19937 random(seed);
	BitmapImage image = make_image(width, height, kBlack, int32(seed % 7), int32(seed % 5));
	std::vector<Pixel> palette;
	for (int i = 0; i < colours; i++)
		palette.push_back(Pixel{uint8(random()), uint8(random()), uint8(random()), 0});
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			// Runs and repeated rows, so that copies are found.
			const bool repeat = y > 0 && random() % 3 != 0;
			image.at(x, y) = repeat ? image.at(x, y - 1) : palette[(x / 5 + y + seed) % colours];
		}
	}
	return image;
}

// A MAKI image of 320 x 128 pixels, different for every seed.
Bytes maki(uint32 seed, MAKIVariant variant, bool lines200)
{
	return encode_maki(patterned_index_image(320, 128, 16, seed), {variant, 16, 8, lines200});
}

// 200-line files marked as such, so that the read setting matters.
Bytes tall(Bytes mag)
{
	if (mag.size() >= 64)
		mag[32 + 3] |= 0x01;
	return mag;
}

// Sixteen different translations of every kind.
std::vector<Job> jobs()
{
	std::vector<Job> list;
	for (uint32 i = 0; i < 4; i++) {
		list.push_back({maki(i, i % 2 ? MAKIVariant::k01B : MAKIVariant::k01A, i / 2 != 0), kMAKI, B_TRANSLATOR_BITMAP});
		const Bytes bitmap = bitmap_stream(picture(i, 190 + int32(i) * 13, 100, i % 2 ? 12 : 90));
		list.push_back({bitmap, B_TRANSLATOR_BITMAP, kMAG});
		Bytes mag = translate(list.back());
		list.push_back({i % 2 ? tall(mag) : mag, kMAG, B_TRANSLATOR_BITMAP});
		list.push_back({bitmap_stream(picture(10 + i, 170, 90, 300)), B_TRANSLATOR_BITMAP, kMAG});
	}
	return list;
}

}  // namespace

TEST(Concurrency, ThreadsGiveTheResultsOfSingleRuns)
{
	const std::vector<Job> work = jobs();
	ASSERT_EQ(work.size(), size_t(kThreads));
	std::vector<Bytes> alone;
	for (const Job& job : work) {
		alone.push_back(translate(job));
		ASSERT_FALSE(alone.back().empty());
	}

	std::vector<int> mismatches(kThreads, 0);
	std::atomic<int> ready = 0;
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; t++) {
		threads.emplace_back([&, t] {
			ready++;
			while (ready < kThreads) {}  // start together
			for (int round = 0; round < kRounds; round++)
				mismatches[size_t(t)] += translate(work[size_t(t)]) != alone[size_t(t)];
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	for (int t = 0; t < kThreads; t++)
		EXPECT_EQ(mismatches[size_t(t)], 0) << "translation " << t;
}

TEST(Concurrency, SettingsChangedDuringTranslations)
{
	// Files whose result depends on a setting: 200-line images for the read
	// setting, more than 16 colours for the write setting.
	std::vector<Job> work;
	for (uint32 i = 0; i < kThreads / 2; i++) {
		work.push_back({i % 2 ? maki(20 + i, MAKIVariant::k01A, true)
			: tall(translate({bitmap_stream(picture(30 + i, 120, 40, 10)), B_TRANSLATOR_BITMAP,
				kMAG})),
			i % 2 ? kMAKI : kMAG, B_TRANSLATOR_BITMAP});
		work.push_back({bitmap_stream(picture(40 + i, 100, 30, 40)), B_TRANSLATOR_BITMAP, kMAG});
	}
	// What each gives under either value of its setting.
	std::vector<Bytes> under[2];
	for (int8 mode : {0, 1}) {
		rmode = mode;
		wmode = mode;
		for (const Job& job : work)
			under[mode].push_back(translate(job));
	}
	rmode = 1;
	wmode = 1;
	for (size_t i = 0; i < work.size(); i++)
		ASSERT_NE(under[0][i], under[1][i]) << "translation " << i << " ignores its setting";

	std::atomic<bool> done = false;
	std::thread settings([&] {
		for (int8 value = 0; !done; value ^= 1) {
			rmode = value;
			wmode = value;
			std::this_thread::yield();
		}
	});
	std::vector<int> mixed(work.size(), 0);
	std::vector<std::thread> threads;
	for (size_t t = 0; t < work.size(); t++) {
		threads.emplace_back([&, t] {
			for (int round = 0; round < kRounds; round++) {
				const Bytes result = translate(work[t]);
				mixed[t] += result != under[0][t] && result != under[1][t];
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	done = true;
	settings.join();
	rmode = 1;
	wmode = 1;
	for (size_t t = 0; t < work.size(); t++)
		EXPECT_EQ(mixed[t], 0) << "translation " << t;
}
