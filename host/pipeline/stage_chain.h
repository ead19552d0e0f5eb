// A conversion as a chain of stages: each reads one stream forwards and
// writes another forwards, the first from the input, the last into the
// output. Between two stages the bytes flow through a bounded pipe and
// every stage but the last runs on a thread of its own, so a stage starts
// on the first rows of the one before it and no picture is held between
// them. A stage that must see its whole input first (choosing a palette
// for it, the MAG writer's choice of colours and copies) holds it itself.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/files/watched_stream.h"

// One stage. On failure, the reason a person reads.
using Stage = std::function<std::optional<std::string>(WatchedStream& in, WatchedStream& out)>;

// The start of the reason of a chain that could not start its threads.
constexpr const char kNoThreadReason[] = "cannot start a thread";

// Runs the stages and returns the reason of the failure that caused the
// others: the first failing stage's, unless that stage only failed
// because a later one had given up on its output. With whole set, for a
// small picture, the stages run one after the other on this thread, each
// stream held whole between two of them: a thread and a pipe would cost
// such a picture more than its pixels do.
std::optional<std::string> run_stages(const std::vector<Stage>& stages, WatchedStream& input,
	WatchedStream& output, bool whole = false);
