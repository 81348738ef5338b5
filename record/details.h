#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "record/pdn.h"

// The tags of a game a player gives it: where and when it was played and by whom. An empty
// value, "?" and the date "????.??.??" all mean unknown.
struct TGameDetails {
    std::string event;
    std::string site;
    std::string date;  // YYYY.MM.DD, "?" for each digit not known
    std::string round;
    std::string black;
    std::string white;

    bool operator==(const TGameDetails&) const = default;
};

// The details among a game's tags; those missing are empty.
TGameDetails DetailsOfTags(const std::vector<TPdnTag>& tags);
// The details put into the tags: a known value is set in place (or added), an unknown one
// takes its tag out; the other tags stay as they are, in their order.
void SetDetailTags(std::vector<TPdnTag>& tags, const TGameDetails& details);

// A day as a date tag's value, "2027.01.05".
std::string PdnDate(const std::tm& day);

// Whether a tag value says anything.
bool IsKnownDetail(const std::string& value);
bool HasKnownDetails(const TGameDetails& details);

// The players, Black first as Black moves first: "Smith - Jones", the unknown one named by
// its side ("Smith - White"); empty when neither is known.
std::string PlayersText(const TGameDetails& details);
// The occasion, its known parts only: "Club open, Lakeside, round 2, 2027.01.05".
std::string OccasionText(const TGameDetails& details);

// Why the details cannot be kept as they are ("the date is written YYYY.MM.DD ..."); empty
// when they can. A PDN reader takes a date in its own form only, and no value of 4 096 bytes
// or more.
std::string DetailsProblem(const TGameDetails& details);
