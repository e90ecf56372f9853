-- Plays two factory patterns that change from pass to pass inside Ardour, in Sync (4/4, 120 BPM), and holds
-- every note they write to Ardour's tempo map:
--  - "Uneven Seven Ghosts 2+2+3" (a pass of seven eighths, 3.5 quarters): from bar 1 it plays its kicks and
--    snares in every pass, its ghost snare (4:4) in every fourth and each hat in some passes only; a run
--    located from 3|2 to 8|3 while rolling and a run started at 6|2|480 play exactly the notes of the run from
--    bar 1 wherever they roll.
--  - "Turnaround Fill 2 Bars" with the host's "fill" (found by that name among Ardour's automatable
--    parameters, ranging 0 to 1) automated (Play) on through bars 3 and 4, and again from a
--    hundred samples after the fill step at 8|3|960 to a hundred samples after the one at 8|4|960. A FILL step
--    plays exactly when the plug-in sees the fill on, a NOT FILL step exactly when it sees it off, every other
--    step always. What the plug-in sees, by Ardour's source (PluginInsert::automate_and_run and
--    connect_and_run): for an LV2, Ardour splits its cycle at each automation point and sets the value at
--    each piece's start, so the fill is the automation's at the step's own sample; for a VST3 it never splits
--    and queues the value at the cycle's end last, the one JUCE's client takes for the whole block, so the
--    fill is the automation's at the last sample of the cycle holding the step. The second span begins and
--    ends inside cycles, where the two differ.
--   ardour7-lua evolve.lua FORMAT PART FOLDER PRESETS   FORMAT: VST3 or LV2, PART: chance or fill,
--                                                      PRESETS: the factory patterns' folder
-- Appends one row per scenario to FOLDER/results.tsv and writes every note to FOLDER/FORMAT-PART.txt.
local here = debug.getinfo(1, "S").source:match("^@(.*)/") or "."
local session = dofile(here .. "/session.lua")
local state = dofile(here .. "/plugin-state.lua")
local model = dofile(here .. "/model.lua")
local format, part, folder, presets = arg[1], arg[2], arg[3], arg[4]
assert((format == "VST3" or format == "LV2") and (part == "chance" or part == "fill") and folder and presets,
	"usage: evolve.lua VST3|LV2 chance|fill FOLDER PRESETS")

local function bar(n) return 4 * (n - 1) end
local KICK, SNARE, HAT = 36, 38, 42

-- Ardour offers a VST3's parameters past the 512th (the fill is the last of Quorvin's) only when told to.
ARDOUR.config():set_limit_n_automatables(0)

local details = assert(io.open(string.format("%s/%s-%s.txt", folder, format, part), "w"))
local results = assert(io.open(folder .. "/results.tsv", "a"))
local g = model.grid(function(k) return Temporal.TempoMap.read():sample_at_beats(Temporal.Beats(k, 0)) end)
-- The sample of quarter `q`, as the plug-in places a step: the nearest.
local function sample_at(q) return math.floor(g.sample(q) + 0.5) end

local function note_ons(events)
	local ons = {}
	for _, e in ipairs(events) do
		if e.status & 0xF0 == 0x90 and e.data2 > 0 then ons[#ons + 1] = e end
	end
	return ons
end

local function add(list, note)
	if note then list[#list + 1] = note end
end

local function report(name, expected, events, extra_ok, extra_note)
	local r = model.compare(expected, events)
	details:write(string.format("\n== %s%s\n", name, extra_note and ("; " .. extra_note) or ""))
	model.write_notes(details, r)
	local ok = r.ok and extra_ok ~= false
	results:write(table.concat({format, "sync", name, r.expected, r.seen, r.missing, r.extra, r.wrong,
		string.format("%g", r.worst), r.left, ok and "ok" or "FAIL"}, "\t") .. "\n")
	results:flush()
end

local function open_with(name)
	local file = presets .. "/" .. name .. ".qrvn"
	local track, processor = session.create(folder .. "/session", format, "sync", {0, 8}, state.read_file(file))
	local shm = session.add_logger(track)
	session.cycles(8)
	return processor, shm
end

-- Chances and conditions: the run from bar 1 against the pattern's rules, the others against it.
if part == "chance" then
	local _, shm = open_with("Uneven Seven Ghosts 2+2+3")
	local pass = 3.5
	local stretches, events = session.roll(shm, g, 0, bar(13) + 0.25)
	local ons = note_ons(events)
	local at = {}
	for _, e in ipairs(ons) do at[e.sample .. "/" .. e.data1] = e end

	local expected, hats, hat_places, ghosts_soft = {}, 0, 0, true
	-- Every pass the roll reaches; a note outside what rolled is expected nowhere.
	for p = 0, math.ceil(bar(13) / pass) do
		local q = p * pass
		for _, step in ipairs({{0, KICK}, {1, SNARE}, {2, KICK}}) do
			add(expected, model.at(stretches, sample_at(q + step[1]), step[2]))
		end
		local ghost = p % 4 == 3 and model.at(stretches, sample_at(q + 2.5), SNARE)
		if ghost then
			table.insert(expected, ghost)
			local seen = at[ghost.sample .. "/" .. SNARE]
			ghosts_soft = ghosts_soft and (seen == nil or seen.data2 <= 40)
		end
		for _, offset in ipairs({0.5, 1.5, 3.0}) do
			local hat = model.at(stretches, sample_at(q + offset), HAT)
			if hat then
				hat_places = hat_places + 1
				if at[hat.sample .. "/" .. HAT] then
					hats = hats + 1
					table.insert(expected, hat)
				end
			end
		end
	end
	report("chances and conditions from bar 1", expected, events, ghosts_soft and hats > 0 and hats < hat_places,
		string.format("hats heard in %d of %d places; ghost notes soft: %s", hats, hat_places, tostring(ghosts_soft)))

	local runs = {
		{name = "the same notes located 3|2 -> 8|3+7 while rolling", start = 0,
			quarters = bar(3) + 1 + bar(13) - bar(8) - 2 + 0.25, jump = {after = bar(3) + 1, to = bar(8) + 2, plus = 7}},
		{name = "the same notes from 6|2|480", start = bar(6) + 1.25, quarters = bar(13) - bar(6) - 1},
	}
	for _, run in ipairs(runs) do
		local run_stretches, run_events = session.roll(shm, g, run.start, run.quarters, run.jump)
		local same = {}
		for _, e in ipairs(ons) do
			add(same, model.at(run_stretches, e.sample, e.data1))
		end
		report(run.name, same, run_events, #same > 20)
	end
	Session:close()
end

-- The fill, automated.
if part == "fill" then
	local processor, shm = open_with("Turnaround Fill 2 Bars")
	local fill = session.control_labelled(processor, "fill")
	local range = fill:desc()
	assert(range.lower == 0 and range.upper == 1, "fill ranges from " .. range.lower .. " to " .. range.upper)

	-- Ardour keeps a MIDI track's automation in musical time, a point on a tick (1/1920 of a quarter, 12.5
	-- samples here). Each switch is a point on a tick of a step (on) or a hundred samples (8 ticks) after
	-- one, with a point of the old value a tick before it; the switches are {on, off} in ticks.
	local ticks = Temporal.ticks_per_beat
	local spans = {{ticks * bar(3), ticks * bar(5)}, {ticks * (bar(8) + 2.75) + 8, ticks * (bar(8) + 3.75) + 8}}
	local list = fill:alist()
	list:add(Temporal.timepos_t(0), 0, false, true)
	for _, span in ipairs(spans) do
		for i, tick in ipairs(span) do
			local value = i == 1 and 1 or 0
			list:add(Temporal.timepos_t.from_ticks(tick - 1), 1 - value, false, true)
			list:add(Temporal.timepos_t.from_ticks(tick), value, false, true)
		end
		for i, tick in ipairs(span) do span[i] = sample_at(tick / ticks) end
	end
	fill:set_automation_state(ARDOUR.AutoState.Play)
	local points = {}
	for e in list:events():iter() do points[#points + 1] = string.format("%d=%g", e.when:samples(), e.value) end
	details:write(string.format("%s: \"fill\" from %g to %g, toggled: %s; its points (sample=value): %s\n",
		format, range.lower, range.upper, tostring(range.toggled), table.concat(points, " ")))
	assert(#points == 1 + 4 * #spans, "the automation list kept " .. #points .. " points")

	local stretches, events, cycles = session.roll(shm, g, 0, bar(11) + 0.25)
	local function automated(sample)
		for _, span in ipairs(spans) do
			if sample >= span[1] and sample < span[2] then return true end
		end
		return false
	end
	-- Whether the plug-in sees the fill on for a step at `sample` (see the top): an LV2 as automated at that
	-- sample, a VST3 as automated at the last sample of the cycle holding it (the value Ardour queues last is
	-- the list's at the cycle's end, and a point counts there from the sample after it).
	local function seen_on(sample)
		if format == "LV2" then return automated(sample) end
		for _, c in ipairs(cycles) do
			if c.flags & 1 ~= 0 and sample >= c.at and sample < c.at + c.n then return automated(c.at + c.n - 1) end
		end
		error("no cycle rolled at " .. sample)
	end

	-- The groove bar's eighths, then the sixteenths of the second bar: {step, note, condition}.
	local groove = {KICK, HAT, SNARE, HAT, KICK, HAT, SNARE, HAT}
	local second = {{1, KICK}, {3, HAT}, {5, SNARE}, {7, HAT}, {9, KICK}, {11, HAT, false}, {12, 41, true},
		{13, SNARE, false}, {14, 43, true}, {15, 45, true}, {16, 48, true}}
	local expected, flips = {}, 0
	for p = 0, 5 do
		for i, note in ipairs(groove) do
			add(expected, model.at(stretches, sample_at(8 * p + (i - 1) / 2), note))
		end
		for _, step in ipairs(second) do
			local note = model.at(stretches, sample_at(8 * p + 4 + (step[1] - 1) / 4), step[2])
			if note and step[3] ~= nil then
				local seen = seen_on(note.sample)
				if seen ~= automated(note.sample) then flips = flips + 1 end
				if seen ~= step[3] then note = nil end
			end
			add(expected, note)
		end
	end
	report("fill automated bars 3-4 and 8|3|960+100 to 8|4|960+100", expected, events, nil,
		string.format("%d conditional steps where the cycle's end and the step's own sample disagree", flips))
	Session:close()
end
details:close()
results:close()
