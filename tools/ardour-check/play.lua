-- Plays Quorvin inside Ardour through the scenarios below, each from a clean start (stopped, located, a few
-- cycles), and compares every note it writes with Ardour's tempo map (the rules are in model.lua).
--   ardour7-lua play.lua FORMAT MODE FOLDER [SUITE]   FORMAT: VST3 or LV2, MODE: free or sync,
--                                                      SUITE: tempo (the default), metre, ramp, fine
--                                                      (44.1 kHz, 64-sample periods) or restart (real time)
-- Appends one row per scenario to FOLDER/results.tsv and writes every note to FOLDER/FORMAT-MODE.txt.
-- The track: Quorvin, then "Quorvin Check Log" (note-log.lua), which logs what Quorvin wrote with its timeline
-- sample and moves the transport after a given number of rolled samples.
local here = debug.getinfo(1, "S").source:match("^@(.*)/") or "."
local session = dofile(here .. "/session.lua")
local model = dofile(here .. "/model.lua")
local format, mode, folder, suite = arg[1], arg[2], arg[3], arg[4] or "tempo"
assert((format == "VST3" or format == "LV2") and (mode == "free" or mode == "sync") and folder
	and (suite == "tempo" or suite == "metre" or suite == "ramp" or suite == "fine" or suite == "restart"),
	"usage: play.lua VST3|LV2 free|sync FOLDER [tempo|metre|ramp|fine|restart]")

local function bar(n) return 4 * (n - 1) end -- first quarter note of bar n (4/4)
local loop = {bar(3), bar(5)}

-- Each scenario stops a sixteenth after a quarter note, while that note sounds, and the locate comes while one
-- sounds too, off the 1920-per-quarter grid of Ardour's musical positions. Tempo scenarios come last: a tempo
-- marker is replaced by the next one, never removed. From 1|2 the change at bar 5 falls inside a block.
local scenarios = {
	{name = "plain from bar 1", start = bar(1), quarters = 32.25},
	{name = "count-in at bar 3", start = bar(3), quarters = 24.25, count_in = true},
	{name = "loop bars 3-5 x4", loop = true, passes = 4, quarters = 0.25},
	{name = "locate 3|2|480 to 7|2|960+7", start = bar(1), quarters = 24.25, locate_after = bar(3) + 1.25,
		locate_to = bar(7) + 1.5, locate_plus = 7},
}
for _, bpm in ipairs({100, 90}) do
	table.insert(scenarios, {name = "tempo " .. bpm .. "@5 from bar 1", tempo = bpm, start = bar(1), quarters = 32.25})
	table.insert(scenarios, {name = "tempo " .. bpm .. "@5 from 1|2", tempo = bpm, start = 1, quarters = 31.25})
	table.insert(scenarios, {name = "tempo " .. bpm .. "@5 from bar 6", tempo = bpm, start = bar(6), quarters = 16.25})
end
-- Two restarts through the host's control, as a user makes them (from another thread than Ardour's), each in
-- the middle of a bar (2.3 s and 6.1 s at 120 BPM) and in real time, so that the bar a request lands in does
-- not depend on how busy the machine is.
if suite == "restart" then
	session.driver = "Normal Speed"
	scenarios = {{name = "restarts at 2.3 s and 6.1 s by the host's control", start = bar(1), quarters = 24.25,
		restarts = {110400, 292800}}}
end

-- Metres from bar 1, each replacing the last, then 4/4 changing to 7/8 at bar 5 (quarter 16), played through,
-- from inside the 7/8 and with a locate into it: the notes stay on the quarters of the host's timeline.
if suite == "metre" then
	scenarios = {}
	for _, metre in ipairs({{3, 4}, {5, 4}, {6, 8}, {7, 8}, {12, 8}}) do
		local name = metre[1] .. "/" .. metre[2]
		table.insert(scenarios, {name = name .. " from bar 1", metre = metre, start = 0, quarters = 24.25})
		table.insert(scenarios, {name = name .. " from bar 3", metre = metre, start = 2 * metre[1] * 4 / metre[2],
			quarters = 16.25})
	end
	table.insert(scenarios, {name = "4/4 -> 7/8@5 from bar 1", metre = {4, 4}, change = {7, 8}, start = 0,
		quarters = 32.25})
	table.insert(scenarios, {name = "4/4 -> 7/8@5 from bar 6", start = 19.5, quarters = 16.25})
	table.insert(scenarios, {name = "4/4 -> 7/8@5 locate 3|2 to 7|3", start = 0, quarters = 20.25,
		locate_after = 9.25, locate_to = 16 + 2 * 3.5 + 1, locate_plus = 0})
end

-- A tempo ramping from 120 at bar 3 to 160 at bar 7 (the host reports 120 throughout), in a session of its own.
-- Landing inside the ramp, the host tells neither where it began nor how steep it is, and the plug-in learns
-- that from its positions: those scenarios are held to `landing_tolerance` samples.
local landing_tolerance = 3
if suite == "ramp" then
	scenarios = {
		{name = "ramp 120->160 bars 3-7 from bar 1", ramp = true, start = 0, quarters = 32.25},
		{name = "ramp 120->160 bars 3-7 from bar 3", start = bar(3), quarters = 20.25},
		{name = "ramp 120->160 bars 3-7 from 4|2", start = bar(4) + 1, quarters = 20.25,
			tolerance = landing_tolerance},
		{name = "ramp 120->160 bars 3-7 locate 3|2 to 5|3", start = 0, quarters = 24.25, locate_after = bar(3) + 1,
			locate_to = bar(5) + 2, locate_plus = 0, tolerance = landing_tolerance},
	}
end

-- A rate whose quarters are no whole number of samples and the shortest periods hosts use.
local untold_ramp_tolerance = 320
if suite == "fine" then
	session.rate, session.period = 44100, 64
	scenarios = {
		{name = "44.1 kHz, 64: plain from bar 1", start = 0, quarters = 16.25},
		{name = "44.1 kHz, 64: locate 3|2|480 to 7|2|960+7", start = bar(1), quarters = 24.25,
			locate_after = bar(3) + 1.25, locate_to = bar(7) + 1.5, locate_plus = 7},
		{name = "44.1 kHz, 64: 7/8 from bar 1", metre = {7, 8}, start = 0, quarters = 16.25},
		{name = "44.1 kHz, 64: tempo 90@5 from 1|2", metre = {4, 4}, tempo = 90, start = 1, quarters = 24.25},
		-- The ramp from bar 3 now runs to the 90 at bar 5, and 160 follows at bar 7. Ardour writes an LV2's
		-- position only when its forecast at the reported tempo falls in another hundredth of a beat: at these
		-- periods that is seldom through a ramp, and never in its first beat, so the LV2 cannot know of the
		-- ramp before its second beat.
		{name = "44.1 kHz, 64: ramp 120->90 bars 3-5, 160@7, from bar 1", ramp = true, start = 0,
			quarters = 32.25, tolerance = format == "LV2" and untold_ramp_tolerance or nil},
	}
end

local function sample_at_quarter(k)
	return Temporal.TempoMap.read():sample_at_beats(Temporal.Beats(k, 0))
end

local function set_metres(metre, change)
	local tempo_map = Temporal.TempoMap.fetch_writable()
	tempo_map:set_meter(Temporal.Meter(metre[1], metre[2]), Temporal.timepos_t.from_ticks(0))
	if change then
		tempo_map:set_meter(Temporal.Meter(change[1], change[2]),
			Temporal.timepos_t.from_ticks(Temporal.ticks_per_beat * bar(5)))
	end
	Temporal.TempoMap.update(tempo_map)
end

local function ramp_from_bar_3_to_bar_7()
	local tempo_map = Temporal.TempoMap.fetch_writable()
	tempo_map:set_tempo(Temporal.Tempo(160, 160, 4), Temporal.timepos_t.from_ticks(Temporal.ticks_per_beat * bar(7)))
	local ramp = tempo_map:set_tempo(Temporal.Tempo(120, 120, 4),
		Temporal.timepos_t.from_ticks(Temporal.ticks_per_beat * bar(3)))
	assert(tempo_map:set_ramped(ramp, true), "the tempo map took no ramp")
	Temporal.TempoMap.update(tempo_map)
end

local function set_tempo_at_bar_5(bpm)
	local tempo_map = Temporal.TempoMap.fetch_writable()
	tempo_map:set_tempo(Temporal.Tempo(bpm, bpm, 4), Temporal.timepos_t.from_ticks(Temporal.ticks_per_beat * bar(5)))
	Temporal.TempoMap.update(tempo_map)
	local per_quarter = sample_at_quarter(bar(5) + 1) - sample_at_quarter(bar(5))
	assert(per_quarter == math.floor(session.rate * 60 / bpm + 0.5), "the tempo map did not take " .. bpm .. " BPM")
end

local track, processor = session.create(folder .. "/session", format, mode, loop)
local octave, octave_id = session.control_labelled(processor, "M1 S1 Octave")
local restart = session.control_labelled(processor, "resetLoop")
local range = octave:desc()
octave:set_value(range.lower + (1 - -4) / 8 * (range.upper - range.lower), PBD.GroupControlDisposition.NoGroup)

local shm = session.add_logger(track)
session.cycles(8)

local timeline = session.reported_setting(folder .. "/session", "timeline")
assert((timeline or "free") == mode, "Quorvin reports timeline " .. tostring(timeline) .. ", not " .. mode)

local details = assert(io.open(string.format("%s/%s-%s.txt", folder, format, mode), "w"))
local results = assert(io.open(folder .. "/results.tsv", "a"))
details:write(string.format("%s %s: Octave is parameter %d, set to %s; Quorvin reports timeline=%s\n", format, mode,
	octave_id, octave:get_value(), tostring(timeline)))

local transport, locate = session.transport, session.locate

local function play(sc)
	local g = model.grid(sample_at_quarter)
	local start = g.sample(sc.loop and loop[1] or sc.start)
	local rolled = math.floor(g.sample((sc.loop and loop[1] or sc.start) + sc.quarters) - start
		+ (sc.passes or 0) * (g.sample(loop[2]) - g.sample(loop[1])))

	locate(sc.loop and 0 or start)
	if sc.count_in then
		Session:cfg():set_count_in(true)
		Session:maybe_enable_record(false)
	end
	session.cycles(4)

	local from = shm:atomic_get_int(0)
	shm:atomic_set_int(4, 0)
	shm:atomic_set_int(1, sc.locate_after and math.floor(g.sample(sc.locate_after) - start) or 0)
	shm:atomic_set_int(2, sc.locate_to and math.floor(g.sample(sc.locate_to)) + sc.locate_plus or 0)
	shm:atomic_set_int(3, rolled)
	if sc.loop then
		Session:request_play_loop(true, true)
	else
		Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
	end
	-- room for a count-in and for Ardour's own pauses (locates, the butler), and then some
	local margin = 30 * session.rate + 3 * g.sample(bar(3))
	local requested = {}
	for _, after in ipairs(sc.restarts or {}) do
		session.wait(sc.name .. ": waiting for " .. after .. " rolled samples", function()
			return shm:atomic_get_int(4) >= after
		end, transport, 90, rolled + margin)
		-- Ardour's control of an LV2 property keeps the value it set, whatever the plug-in tells it (Ardour
		-- stores a plug-in's patch:Set of a float property without updating the control), so a user turns it
		-- off and on again; the VST3's control returns to 0 by itself.
		local before = Session:transport_sample()
		if format == "LV2" then restart:set_value(0, PBD.GroupControlDisposition.NoGroup) end
		restart:set_value(1, PBD.GroupControlDisposition.NoGroup)
		-- The plug-in sees the request in the next cycle at the latest: both ends must lie in one bar.
		local latest = Session:transport_sample() + session.period
		assert(math.ceil(g.quarters(before) / 4) == math.ceil(g.quarters(latest) / 4),
			string.format("the request between samples %d and %d fell on a bar line", before, latest))
		table.insert(requested, latest)
	end
	session.wait(sc.name .. ": waiting for the stop after " .. rolled .. " rolled samples", function()
		return shm:atomic_get_int(3) == 0 and Session:transport_stopped()
	end, function()
		return transport() .. ", " .. shm:atomic_get_int(4) .. " samples rolled"
	end, 90, rolled + margin)
	session.cycles(4)

	if sc.loop then Session:request_play_loop(false, false) end
	if sc.count_in then
		Session:disable_record(false, false)
		Session:cfg():set_count_in(false)
	end
	assert(shm:atomic_get_int(5) == 0, "the logger ran out of room")
	local cycles = session.read_log(shm, from)
	cycles.restarts = requested
	if sc.restarts and format == "VST3" then
		session.wait("the host's restart control back at 0", function() return restart:get_value() == 0 end,
			function() return "it shows " .. restart:get_value() end, 30)
	end
	return cycles
end

local function describe(sc, cycles, stretches, r)
	details:write(string.format("\n== %s\n", sc.name))
	local counting, preroll = 0, 0
	for _, c in ipairs(cycles) do
		if c.flags & 3 == 2 then
			preroll = preroll + c.n
		elseif c.flags & 5 == 4 then
			counting = counting + c.n
		end
	end
	if counting + preroll > 0 then
		details:write(string.format(
			"count-in: %d samples recording, not rolling, then %d at transport speed 1 before the roll\n", counting, preroll))
	end
	for _, s in ipairs(stretches) do
		details:write(string.format("rolled %d..%d%s\n", s.from, s.to, s.restart and " (from a stop)" or ""))
	end
	for _, row in ipairs(r.notes) do
		local x, s = row.expected, row.seen
		details:write(string.format("  expected %10s %4s   seen %10s %4s ch%-2s  %s\n",
			x and string.format("%.10g", x.sample) or "-", x and x.note or "",
			s and s.sample or "-", s and s.note or "", s and s.channel or "",
			not x and "extra" or not s and "missing" or string.format("%+g", row.offset)))
	end
end

for _, sc in ipairs(scenarios) do
	if sc.tempo then set_tempo_at_bar_5(sc.tempo) end
	if sc.metre then set_metres(sc.metre, sc.change) end
	if sc.ramp then ramp_from_bar_3_to_bar_7() end
	local ok, cycles = pcall(play, sc)
	local row
	if ok then
		local stretches, events = model.timeline(cycles)
		local r = model.compare(model.expected(stretches, mode, sample_at_quarter, cycles.restarts), events,
			sc.tolerance)
		describe(sc, cycles, stretches, r)
		row = {r.expected, r.seen, r.missing, r.extra, r.wrong, string.format("%g", r.worst), r.left,
			r.ok and "ok" or "FAIL"}
	else
		details:write(string.format("\n== %s\n%s\n", sc.name, cycles))
		print(sc.name .. ": " .. cycles)
		row = {"-", "-", "-", "-", "-", "-", "-", "ERROR"}
	end
	results:write(table.concat({format, mode, sc.name, table.unpack(row)}, "\t") .. "\n")
	results:flush()
	if not ok then break end
end
details:close()
results:close()
Session:close()
