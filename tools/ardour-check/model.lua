-- Where the default pattern's notes belong on Ardour's timeline, and how the notes a plug-in wrote compare.
--
-- The pattern: three modules of one bar, four steps each, all on: a note-on on every quarter note, on MIDI
-- channel 2, note 36, except the loop's first step (module 1, step 1, "Octave" +1), which is note 48. The loop is
-- `loop_quarters` (12) quarter notes long.
--
-- Rules of the model:
--  1. Only the stretches Ardour rolls count (cycles in which Session:transport_rolling() is true). A stretch
--     begins after cycles that did not roll (start, count-in, locate: the plug-in sees the transport stop) or
--     after a jump between rolling cycles (a loop wrap).
--  2. Sync: quarter note k of the timeline (k >= 0) sits at the tempo map's sample for k beats; a stretch holds
--     the notes of the quarters that fall in it; note k is the loop's first when k is a multiple of the loop.
--  3. Free: the loop starts at the first sample of a stretch that follows cycles that did not roll, and counts
--     the tempo map's quarter notes from there; a loop wrap carries the count on.
--  4. Between two quarter notes the tempo is constant (every tempo here changes on a quarter note), so a
--     position between them is interpolated linearly.
--  5. Notes are matched on the samples rolled since the scenario began (which grow through loop wraps and
--     jumps) and reported by their timeline sample. A note is on time within 1 sample of its place. A note-on
--     more than 12000 samples (half a quarter at 120 BPM) from any expected one is extra; an expected note with
--     none that near is missing; a note near its place with another pitch or channel is wrong.
--  6. Ardour runs the count-in's last block with the transport speed at 1 but not rolling, just before the
--     record position (its latency pre-roll); the plug-in sees it as played, so its events are put where that
--     block really sits, right before the roll. Nothing is expected there.
--  7. When the transport stops or jumps, Ardour ends every note that went into the logger with a note-off of
--     velocity 64 at the start of the next cycle (the note tracker in front of every plug-in); those are
--     Ardour's, not the plug-in's. A note-on the plug-in has not ended when the scenario ends is left sounding.
--  8. A restart requested through the host's control, first seen by the plug-in at the start of a cycle,
--     moves the loop's start to the first bar line (every four quarters here) at or after that sample: from
--     there the loop's first note falls every twelve quarters.
local model = {}

model.loop_quarters = 12
model.base_note = 36
model.channel = 2
model.tolerance = 1
model.window = 12000

local ROLLING, MOVING = 1, 2

-- Sample of any quarter-note position (g.sample) and quarter-note position of any sample (g.quarters), from
-- `sample_at_quarter(k)` for whole quarters k.
function model.grid(sample_at_quarter)
	local cache = {}
	local function at(k)
		local s = cache[k]
		if s == nil then
			s = sample_at_quarter(k)
			cache[k] = s
		end
		return s
	end
	local g = {}
	function g.sample(q)
		local k = math.floor(q)
		if q == k then return at(k) end
		return at(k) + (q - k) * (at(k + 1) - at(k))
	end
	function g.quarters(s)
		local k = math.floor(s / 24000)
		while at(k) > s do k = k - 1 end
		while at(k + 1) <= s do k = k + 1 end
		return k + (s - at(k)) / (at(k + 1) - at(k))
	end
	return g
end

-- Cycles {at, flags, n, events = {{time, status, data1, data2}}} (time counted from the cycle's `at`), in the
-- order Ardour ran them, become the rolled stretches {from, to, restart, played} and the events, in the same
-- order, {sample, played, status, data1, data2}. `played` counts the samples rolled before, so that it grows
-- through loop wraps and jumps; notes are matched on it and reported by their timeline sample.
function model.timeline(cycles)
	local stretches, events = {}, {}
	local played, last_end, previous_rolled = 0, nil, false
	local preroll = {}

	local function place(cycle, from, at_played, ardours_offs)
		for _, e in ipairs(cycle.events) do
			local ardours = ardours_offs and (e.status & 0xF0) == 0x80 and e.data2 == 64 and e.time == 0
			if not ardours then
				events[#events + 1] = {sample = from + e.time, played = at_played + e.time, status = e.status,
					data1 = e.data1, data2 = e.data2}
			end
		end
	end

	local function flush_preroll(roll_at)
		local back = 0
		for _, p in ipairs(preroll) do back = back + p.n end
		for _, p in ipairs(preroll) do
			if roll_at then
				place(p, roll_at - back, played - back, false)
			else
				place(p, p.at, played, false)
			end
			back = back - p.n
		end
		preroll = {}
	end

	for i, c in ipairs(cycles) do
		local rolled = (c.flags & ROLLING) ~= 0
		if rolled then
			flush_preroll(c.at)
			local jumped = previous_rolled and last_end ~= c.at
			if previous_rolled and not jumped then
				stretches[#stretches].to = c.at + c.n
			else
				stretches[#stretches + 1] = {from = c.at, to = c.at + c.n, restart = not previous_rolled, played = played}
			end
			place(c, c.at, played, jumped)
			played = played + c.n
			last_end = c.at + c.n
		elseif (c.flags & MOVING) ~= 0 then
			preroll[#preroll + 1] = c
		else
			flush_preroll(nil)
			place(c, c.at, played, previous_rolled or i == 1)
		end
		previous_rolled = rolled
	end
	flush_preroll(nil)
	return stretches, events
end

-- Expected note-ons {sample, played, note} for `mode` "sync" or "free"; `restarts` holds the timeline samples
-- where restart requests were first seen (rule 8), for a run from quarter 0.
function model.expected(stretches, mode, sample_at_quarter, restarts)
	local g = model.grid(sample_at_quarter)
	local notes = {}
	local loop_starts = {0}
	for _, sample in ipairs(restarts or {}) do
		table.insert(loop_starts, 4 * math.ceil(g.quarters(sample) / 4 - 1e-9))
	end
	local function add(stretch, sample, k)
		local start = 0
		for _, s in ipairs(loop_starts) do
			if k >= s then start = s end
		end
		local first = (k - start) % model.loop_quarters == 0
		notes[#notes + 1] = {sample = sample, played = stretch.played + sample - stretch.from,
			note = model.base_note + (first and 12 or 0)}
	end
	local clock = 0
	for _, s in ipairs(stretches) do
		local qa, qb = g.quarters(s.from), g.quarters(s.to)
		if mode == "sync" then
			for k = math.max(0, math.ceil(qa)), math.ceil(qb) - 1 do
				add(s, g.sample(k), k)
			end
		else
			if s.restart then clock = 0 end
			for k = math.ceil(clock), math.ceil(clock + qb - qa) - 1 do
				add(s, g.sample(qa + k - clock), k)
			end
			clock = clock + qb - qa
		end
	end
	return notes
end

-- An expected note-on at timeline `sample`, placed in the rolled stretch that holds it (nil: none rolled there).
function model.at(stretches, sample, note)
	for _, s in ipairs(stretches) do
		if sample >= s.from and sample < s.to then
			return {sample = sample, played = s.played + sample - s.from, note = note}
		end
	end
end

-- Compares the plug-in's note-ons with the expected ones, each on time within `tolerance` samples (1 unless
-- given); also counts notes left sounding.
function model.compare(expected, events, tolerance)
	local seen, sounding = {}, {}
	for _, e in ipairs(events) do
		local kind, key = e.status & 0xF0, (e.status & 0x0F) * 128 + e.data1
		if kind == 0x90 and e.data2 > 0 then
			seen[#seen + 1] = {sample = e.sample, played = e.played, note = e.data1, channel = (e.status & 0x0F) + 1}
			sounding[key] = (sounding[key] or 0) + 1
		elseif kind == 0x80 or kind == 0x90 then
			sounding[key] = math.max(0, (sounding[key] or 0) - 1)
		end
	end

	local r = {expected = #expected, seen = #seen, missing = 0, extra = 0, wrong = 0, worst = 0, left = 0, notes = {}}
	local used = {}
	for _, x in ipairs(expected) do
		local best, distance = nil, model.window
		for i, s in ipairs(seen) do
			local d = math.abs(s.played - x.played)
			if not used[i] and d <= distance then best, distance = i, d end
		end
		local row = {expected = x}
		if best then
			used[best] = true
			local s = seen[best]
			row.seen = s
			row.offset = math.floor((s.played - x.played) * 1000 + 0.5) / 1000
			r.worst = math.max(r.worst, math.abs(row.offset))
			if s.note ~= x.note or s.channel ~= model.channel then r.wrong = r.wrong + 1 end
		else
			r.missing = r.missing + 1
		end
		r.notes[#r.notes + 1] = row
	end
	for i, s in ipairs(seen) do
		if not used[i] then
			r.extra = r.extra + 1
			r.notes[#r.notes + 1] = {seen = s}
		end
	end
	for _, count in pairs(sounding) do r.left = r.left + count end
	r.ok = r.missing == 0 and r.extra == 0 and r.wrong == 0 and r.left == 0 and r.worst <= (tolerance or model.tolerance)
	return r
end

-- Writes each row of a comparison (model.compare) to `file`: the expected and the seen note, and the offset.
function model.write_notes(file, r)
	for _, row in ipairs(r.notes) do
		local x, s = row.expected, row.seen
		file:write(string.format("  expected %10s %4s   seen %10s %4s  %s\n", x and x.sample or "-", x and x.note or "",
			s and s.sample or "-", s and s.note or "",
			not x and "extra" or not s and "missing" or string.format("%+g", row.offset)))
	end
end

return model
