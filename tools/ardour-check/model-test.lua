-- Checks the note model and the state editing against hand-worked cases; needs no session or plug-in.
--   ardour7-lua tools/ardour-check/model-test.lua
local here = debug.getinfo(1, "S").source:match("^@(.*)/") or "."
local model = dofile(here .. "/model.lua")
local state = dofile(here .. "/plugin-state.lua")

local passed, failed = 0, 0
local function check(name, test)
	local ok, err = pcall(test)
	if ok then
		passed = passed + 1
	else
		failed = failed + 1
		print("FAILED " .. name .. ": " .. tostring(err))
	end
end
local function equal(got, want, what)
	if got ~= want then error(string.format("%s: got %s, want %s", what, tostring(got), tostring(want)), 2) end
end

-- 120 BPM at 48 kHz; with a change to `bpm` at quarter 16 (bar 5) when given.
local function tempo(bpm)
	return function(k)
		if not bpm or k <= 16 then return k * 24000 end
		return 384000 + (k - 16) * math.floor(48000 * 60 / bpm + 0.5)
	end
end

-- Cycles of `n` samples from `at`, with note-ons {sample, note} (channel 2) and their note-offs half a quarter
-- later (`held`: no note-off; `off_only`: only the note-off), as note-log.lua records them.
local function cycles(at, count, flags, notes, n)
	n = n or 1000
	local list = {}
	for i = 0, count - 1 do
		local from = at + i * n
		local c = {at = from, flags = flags, n = n, events = {}}
		for _, x in ipairs(notes or {}) do
			if x[1] >= from and x[1] < from + n and not x.off_only then
				table.insert(c.events, {time = x[1] - from, status = 0x91, data1 = x[2], data2 = 101})
			end
			if x[1] + 12000 >= from and x[1] + 12000 < from + n and not x.held then
				table.insert(c.events, {time = x[1] + 12000 - from, status = 0x81, data1 = x[2], data2 = 127})
			end
		end
		list[#list + 1] = c
	end
	return list
end
local function samples(notes, ...)
	local out = {}
	for _, i in ipairs({...}) do out[#out + 1] = string.format("%.10g/%d", notes[i].sample, notes[i].note) end
	return table.concat(out, " ")
end
local function join(...)
	local all = {}
	for _, group in ipairs({...}) do for _, c in ipairs(group) do all[#all + 1] = c end end
	return all
end
local function run(log, mode, bpm)
	local stretches, events = model.timeline(log)
	return model.compare(model.expected(stretches, mode, tempo(bpm)), events), stretches, events
end
local function counts(r)
	return string.format("expected %d seen %d missing %d extra %d wrong %d worst %g left %d", r.expected, r.seen,
		r.missing, r.extra, r.wrong, r.worst, r.left)
end

local STOPPED, ROLLING, PREROLL = 0, 1, 2
local on_time = {{0, 48}, {24000, 36}, {48000, 36}, {72000, 36}}

check("the tempo map between quarter notes", function()
	local g = model.grid(tempo(100))
	equal(g.sample(17), 412800, "quarter 17 at 100 BPM")
	equal(g.sample(16.5), 398400, "quarter 16.5")
	equal(g.quarters(398400), 16.5, "sample 398400")
	equal(g.quarters(-12000), -0.5, "before zero")
end)

check("plain runs: what each fault counts as", function()
	local cases = {
		{"on time", on_time, "expected 4 seen 4 missing 0 extra 0 wrong 0 worst 0 left 0", true},
		{"1 sample late", {{0, 48}, {24001, 36}, {48000, 36}, {72000, 36}}, "expected 4 seen 4 missing 0 extra 0 wrong 0 worst 1 left 0", true},
		{"2 samples early", {{0, 48}, {23998, 36}, {48000, 36}, {72000, 36}}, "expected 4 seen 4 missing 0 extra 0 wrong 0 worst 2 left 0", false},
		{"missing", {{0, 48}, {48000, 36}, {72000, 36}}, "expected 4 seen 3 missing 1 extra 0 wrong 0 worst 0 left 0", false},
		{"extra", {{0, 48}, {12000, 36}, {24000, 36}, {48000, 36}, {72000, 36}}, "expected 4 seen 5 missing 0 extra 1 wrong 0 worst 0 left 0", false},
		{"loop start misplaced", {{0, 36}, {24000, 48}, {48000, 36}, {72000, 36}}, "expected 4 seen 4 missing 0 extra 0 wrong 2 worst 0 left 0", false},
		{"left sounding", {{0, 48}, {24000, 36}, {48000, 36}, {72000, 36}, {95000, 36, held = true}}, "expected 4 seen 5 missing 0 extra 1 wrong 0 worst 0 left 1", false},
	}
	for _, case in ipairs(cases) do
		local r = run(join(cycles(0, 96, ROLLING, case[2]), cycles(96000, 4, STOPPED)), "sync")
		equal(counts(r), case[3], case[1])
		equal(r.ok, case[4], case[1] .. " passes")
	end
end)

check("Free starts its loop where the transport starts; Sync keeps the timeline's grid", function()
	-- from 30000 (bar 1, beat 2.25) for 60000 samples
	local log = join(cycles(0, 2, STOPPED), cycles(30000, 60, ROLLING))
	local stretches = model.timeline(log)
	local free = model.expected(stretches, "free", tempo())
	local sync = model.expected(stretches, "sync", tempo())
	equal(#free, 3, "Free notes")
	equal(samples(free, 1, 2, 3), "30000/48 54000/36 78000/36", "Free")
	equal(#sync, 2, "Sync notes")
	equal(samples(sync, 1, 2), "48000/36 72000/36", "Sync")
end)

check("a restart first seen at 2.3 s starts the loop on bar 3, in both modes", function()
	local stretches = model.timeline(cycles(0, 300, ROLLING))
	for _, mode in ipairs({"sync", "free"}) do
		local notes = model.expected(stretches, mode, tempo(), {110400})
		equal(samples(notes, 1, 8, 9, 12), "0/48 168000/36 192000/48 264000/36", mode)
	end
end)

check("a tempo change: Sync on the map's quarters, Free counting the map's quarters from its start", function()
	local stretches = model.timeline(cycles(372000, 80, ROLLING))
	local sync, free = model.expected(stretches, "sync", tempo(100)), model.expected(stretches, "free", tempo(100))
	equal(samples(sync, 1, 2, 3), "384000/36 412800/36 441600/36", "Sync")
	equal(samples(free, 1, 2, 3), "372000/48 398400/36 427200/36", "Free")
end)

check("a loop wrap: Free carries its count on, Sync starts the range's grid again", function()
	-- the loop 0..48000 played twice
	local pass = {{0, 48}, {24000, 36}}
	local log = join(cycles(0, 48, ROLLING, pass), cycles(0, 48, ROLLING, pass), cycles(0, 4, STOPPED))
	local r, stretches = run(log, "sync")
	equal(#stretches .. " " .. tostring(stretches[2].restart), "2 false", "stretches")
	equal(counts(r), "expected 4 seen 4 missing 0 extra 0 wrong 0 worst 0 left 0", "Sync")
	equal(counts(run(log, "free")), "expected 4 seen 4 missing 0 extra 0 wrong 1 worst 0 left 0", "Free")
end)

check("the count-in's pre-roll block sits just before the roll", function()
	local log = join(cycles(96000, 3, STOPPED), cycles(96000, 1, PREROLL, {{96000, 48}}, 512),
		cycles(96000, 48, ROLLING, {{95488, 48, off_only = true}, {119488, 36}}))
	local r, _, events = run(log, "free")
	equal(events[1].sample, 95488, "the pre-roll note")
	equal(counts(r), "expected 2 seen 2 missing 0 extra 0 wrong 0 worst 512 left 0", "Free, 512 samples early")
end)

check("Ardour's own note-offs after a stop do not end the plug-in's notes", function()
	local held = {{0, 48}, {24000, 36}, {47000, 36, held = true}}
	local stop = cycles(48000, 2, STOPPED)
	table.insert(stop[1].events, {time = 0, status = 0x81, data1 = 36, data2 = 64})
	equal(run(join(cycles(0, 48, ROLLING, held), stop), "sync").left, 1, "ended by Ardour only")
	table.insert(stop[1].events, {time = 0, status = 0x81, data1 = 36, data2 = 127})
	equal(run(join(cycles(0, 48, ROLLING, held), stop), "sync").left, 0, "ended by the plug-in")
end)

-- Quorvin's state: magic, XML length, XML, zero byte, and what the plug-in client keeps after it.
local function quorvin_state(xml, tail)
	return string.pack("<I4I4", 0x21324356, #xml) .. xml .. "\0" .. tail
end
local free_xml = '<?xml version="1.0" encoding="UTF-8"?> <state timeline="free"><nameTree x="0"/></state>'

check("JUCE's base64 and the standard one", function()
	equal(state.juce_base64_encode("a"), "1.gA", "JUCE, one byte")
	equal(state.juce_base64_encode(string.pack("<I4", 0x21324356)):sub(1, 7), "4.VMjLg", "JUCE, the magic number")
	local bytes = quorvin_state(free_xml, "\1\2\255")
	equal(state.juce_base64_decode(state.juce_base64_encode(bytes)), bytes, "JUCE round trip")
	equal(state.base64_encode("Ma"), "TWE=", "standard")
	equal(state.base64_decode(state.base64_encode(bytes)), bytes, "standard round trip")
end)

check("the settings' attributes", function()
	equal(state.attribute(free_xml, "timeline"), "free", "read")
	equal(state.attribute(state.with_attribute(free_xml, "timeline", "sync"), "timeline"), "sync", "replaced")
	equal(state.with_attribute('<state a="1"><b/></state>', "timeline", "sync"),
		'<state timeline="sync" a="1"><b/></state>', "added")
	equal(state.with_attribute('<state xmode="a" mode="x"/>', "mode", "hold"), '<state xmode="a" mode="hold"/>',
		"only the attribute of that name")
	equal(state.attribute('<states timeline="x"/><state/>', "timeline"), nil, "only the <state> element")
end)

check("a preset's pattern under the state's own settings", function()
	local preset = '<?xml version="1.0"?>\n\n<state format="2">\n  <nameTree x="1"/>\n  <PARAM id="a" value="2"/>\n</state>\n'
	equal(state.with_pattern('<?xml version="1.0"?><state timeline="sync" program="3"><nameTree y="0"/><PARAM id="a" value="1"/></state>', preset),
		'<?xml version="1.0"?><state timeline="sync" program="3">\n  <nameTree x="1"/>\n  <PARAM id="a" value="2"/>\n</state>\n',
		"pattern replaced")
end)

check("Sync written into a VST3 state keeps the rest", function()
	local comp, cont = quorvin_state(free_xml, "JUCEPrivateData"), "controller"
	local offset = 48
	local preset = string.pack("<c4I4c32i8", "VST3", 1, string.rep("A", 32), offset + #comp + #cont) .. comp .. cont
		.. "List" .. string.pack("<I4", 2) .. string.pack("<c4i8i8", "Comp", offset, #comp)
		.. string.pack("<c4i8i8", "Cont", offset + #comp, #cont)
	local edited = state.edit_vstpreset(preset, function(xml) return state.with_attribute(xml, "timeline", "sync") end)
	local seen = {}
	state.edit_vstpreset(edited, function(xml) seen.xml = xml end)
	equal(state.attribute(seen.xml, "timeline"), "sync", "timeline")
	equal(edited:sub(-40):find("Cont", 1, true) ~= nil, true, "controller chunk listed")
	equal(edited:find("JUCEPrivateData" .. "controller", 1, true) ~= nil, true, "the client's tail and the controller state")
end)

check("Sync written into an LV2 state keeps the rest", function()
	local encoded = state.juce_base64_encode(quorvin_state(free_xml, "tail"))
	local ttl = '<> state:state [ <urn:q:StateString> "' .. encoded .. '" ; <urn:q:Program> "0" ] .'
	local edited = state.edit_lv2_state(ttl, function(xml) return state.with_attribute(xml, "timeline", "sync") end)
	local blob = state.juce_base64_decode(edited:match('StateString> "([^"]*)"'))
	equal(blob:sub(-4), "tail", "the client's tail")
	equal(state.attribute(blob, "timeline"), "sync", "timeline")
	local rest = '" ; <urn:q:Program> "0" ] .'
	equal(edited:sub(-#rest), rest, "the rest of the file")
end)

print(string.format("%d passed, %d failed", passed, failed))
if failed > 0 then error("model tests failed", 0) end
