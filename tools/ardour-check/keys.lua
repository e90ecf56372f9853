-- Plays Quorvin inside Ardour from the keys of a MIDI region on its own track (4/4, 120 BPM, input channel 1)
-- and holds every note it writes to Ardour's tempo map:
--  - transpose: C2 (36, the base note: +0) from the roll's start, G2 (43) from bar 3: every note moves by +7
--    from the first step whose note-on is at or after bar 3's sample, and not before;
--  - hold: C2 until a tenth of a quarter after 2|4, G2 through bar 4 to a tenth after 4|4: notes play only
--    while a key is held, and the note sounding when the last key is let go ends at that sample.
-- The roll starts with the first key, a twentieth of a quarter into bar 1, so that in Free the steps fall
-- beside the host's quarters and every release falls while a step's note sounds. In both, a controller on
-- channel 1 and a note on channel 5 in the region pass through at their samples, and no key comes out. Every
-- note-off must end its note-on's pitch and channel (a note left sounding fails).
--   ardour7-lua keys.lua FORMAT MODE FOLDER KEYMODE   FORMAT: VST3 or LV2, MODE: free or sync,
--                                                     KEYMODE: transpose or hold
-- Appends a row to FOLDER/results.tsv and writes every note to FOLDER/FORMAT-MODE.txt.
local here = debug.getinfo(1, "S").source:match("^@(.*)/") or "."
local session = dofile(here .. "/session.lua")
local model = dofile(here .. "/model.lua")
local region = dofile(here .. "/midi-region.lua")
local format, mode, folder, keymode = arg[1], arg[2], arg[3], arg[4]
assert((format == "VST3" or format == "LV2") and (mode == "free" or mode == "sync") and folder
	and (keymode == "transpose" or keymode == "hold"), "usage: keys.lua VST3|LV2 free|sync FOLDER transpose|hold")

local function bar(n) return 4 * (n - 1) end
local C2, G2 = model.base_note, model.base_note + 7
local start, quarters = 0.05, bar(6) + 0.25 - 0.05
-- {from, to, note} in quarters, on channel 1.
local keys = keymode == "transpose" and {{start, bar(3), C2}, {bar(3), bar(7), G2}}
	or {{start, bar(3) - 0.9, C2}, {bar(4), bar(5) - 0.9, G2}}
local others = {{quarter = 2.25, bytes = {0xB0, 1, 64}}, {quarter = 4.5, bytes = {0x94, 60, 100}},
	{quarter = 5.5, bytes = {0x84, 60, 0}}}

local events = {}
for _, key in ipairs(keys) do
	events[#events + 1] = {quarter = key[1], bytes = {0x90, key[3], 100}}
	events[#events + 1] = {quarter = key[2], bytes = {0x80, key[3], 0}}
end
for _, e in ipairs(others) do events[#events + 1] = e end
-- In time; a key let go before one pressed at the same place.
table.sort(events, function(a, b)
	if a.quarter ~= b.quarter then return a.quarter < b.quarter end
	return a.bytes[1] & 0xF0 == 0x80 and b.bytes[1] & 0xF0 ~= 0x80
end)

local settings = {keyMode = keymode, inputChannel = "1", keyVelocity = "0"}
local track, processor = session.create(folder .. "/session", format, mode, {bar(3), bar(5)}, nil, {
	settings = settings,
	edit = function(session_folder, file) region.add(session_folder, file, session.track, events, bar(7)) end,
})
local regions = track:playlist():region_list():table()
assert(#regions == 1, "Ardour's playlist holds " .. #regions .. " regions, not the keys'")
local notes = ARDOUR.LuaAPI.note_list(regions[1]:to_midiregion():model()):size()
assert(notes == #keys + 1, "the region holds " .. notes .. " notes")
local octave = session.control_labelled(processor, "M1 S1 Octave")
local range = octave:desc()
octave:set_value(range.lower + (1 - -4) / 8 * (range.upper - range.lower), PBD.GroupControlDisposition.NoGroup)
local shm = session.add_logger(track)
session.cycles(8)
for name, value in pairs(settings) do
	local reported = session.reported_setting(folder .. "/session", name)
	assert(reported == value, string.format("Quorvin reports %s=%s, not %s", name, tostring(reported), value))
end

local function sample_at_quarter(k) return Temporal.TempoMap.read():sample_at_beats(Temporal.Beats(k, 0)) end
local g = model.grid(sample_at_quarter)

-- The keys as they stand at a step's note-on sample: the last pressed (nil before any) and whether one is held.
local function keys_at(sample)
	local last, held = nil, false
	for _, key in ipairs(keys) do
		if g.sample(key[1]) <= sample then
			last = key[3]
			held = held or sample < g.sample(key[2])
		end
	end
	return last, held
end

local stretches, seen = session.roll(shm, g, start, quarters)
local expected = {}
for _, x in ipairs(model.expected(stretches, mode, sample_at_quarter)) do
	local last, held = keys_at(x.sample)
	if keymode == "transpose" or held then
		x.note = x.note + (last or C2) - C2
		expected[#expected + 1] = x
	end
end

-- Quorvin's notes (on its output channel) apart from what passed through. At the stop, Ardour ends a key
-- still sounding in the region twice: once from the notes it gave the plug-in (Plugin::resolve_midi, at the
-- next cycle's start) and once from the track's own (MidiTrack's immediate events, at that cycle's last
-- sample). Quorvin takes both, so neither passes through.
local ours, passed = {}, {}
for _, e in ipairs(seen) do
	local kind = e.status & 0xF0
	local list = passed
	if (kind == 0x80 or kind == 0x90) and (e.status & 0x0F) == model.channel - 1 then
		list = ours
	end
	list[#list + 1] = e
end
local r = model.compare(expected, ours)

local details = assert(io.open(string.format("%s/%s-%s.txt", folder, format, mode), "w"))
details:write(string.format("%s %s, keys %s on channel 1 (base note %d):", format, mode, keymode, C2))
for _, key in ipairs(keys) do
	details:write(string.format(" %d from %d to %d;", key[3], g.sample(key[1]), g.sample(key[2])))
end
details:write("\n")
model.write_notes(details, r)

-- What passed through: exactly the region's other events, each at its sample.
local through_ok = #passed == #others
for i, e in ipairs(others) do
	local p = passed[i]
	through_ok = through_ok and p ~= nil and p.sample == g.sample(e.quarter) and p.status == e.bytes[1]
		and p.data1 == e.bytes[2] and p.data2 == e.bytes[3]
end
for _, p in ipairs(passed) do
	details:write(string.format("  passed through at %d: %02X %d %d\n", p.sample, p.status, p.data1, p.data2))
end

-- Holding, the notes sounding when the last key is let go end at that sample.
local cut_ok = true
if keymode == "hold" then
	for _, key in ipairs(keys) do
		local release, sounding, cut = g.sample(key[2]), 0, 0
		for _, e in ipairs(ours) do
			local on = e.status & 0xF0 == 0x90 and e.data2 > 0
			if e.sample <= release then sounding = sounding + (on and 1 or -1) end
			if e.sample == release and not on then cut = cut + 1 end
		end
		details:write(string.format("  the release at %d ends %d notes; %d sounding after it\n", release, cut, sounding))
		cut_ok = cut_ok and sounding == 0 and cut == 1
	end
end

local first_moved
for _, s in ipairs(ours) do
	if s.status & 0xF0 == 0x90 and s.data2 > 0 and s.data1 ~= C2 and s.data1 ~= C2 + 12 then
		first_moved = first_moved or s.sample
	end
end
local moved_from = g.sample(keys[2][1])
local name = string.format("keys %s: +7 from %d, first +7 at %s; %d of %d passed through",
	keymode, moved_from, tostring(first_moved), #passed, #others)
details:write(name .. "\n")
local ok = r.ok and through_ok and cut_ok and first_moved ~= nil and first_moved >= moved_from
local results = assert(io.open(folder .. "/results.tsv", "a"))
results:write(table.concat({format, mode, name, r.expected, r.seen, r.missing, r.extra, r.wrong,
	string.format("%g", r.worst), r.left, ok and "ok" or "FAIL"}, "\t") .. "\n")
results:close()
details:close()
Session:close()
