-- Plays Quorvin inside Ardour (4/4, 120 BPM, key mode transpose on input channel 1, no key pressed) from
-- "Tresillo 3+3+2" (a loop of one bar) with a program change to 3 on channel 1 in a MIDI region on its
-- track, at 2|2|576 (0.3 of a quarter after bar 2's second beat): the notes switch to program 3, "Reordered
-- Triplets 2-0-1" (a loop of ten quarters), exactly from the first loop start at or after the program
-- change's sample, and the program change does not come out. Sync: the loop starts on every bar line, so at
-- bar 3, and the new loop is anchored there (its second pass from 7|3). Free: the loop starts where the roll
-- does, a twentieth of a quarter into bar 1, and every four quarters from there. Every note-off must end its
-- note-on's pitch and channel (a note left sounding fails).
--   ardour7-lua program.lua FORMAT MODE FOLDER PRESETS   FORMAT: LV2 (a VST3 hears no program change: Ardour
--                                                        turns it into a program choice of its own), MODE: free
--                                                        or sync, PRESETS: the factory patterns' folder
-- Appends a row to FOLDER/results.tsv and writes every note to FOLDER/FORMAT-MODE.txt.
local here = debug.getinfo(1, "S").source:match("^@(.*)/") or "."
local session = dofile(here .. "/session.lua")
local state = dofile(here .. "/plugin-state.lua")
local model = dofile(here .. "/model.lua")
local region = dofile(here .. "/midi-region.lua")
local format, mode, folder, presets = arg[1], arg[2], arg[3], arg[4]
assert(format == "LV2" and (mode == "free" or mode == "sync") and folder and presets,
	"usage: program.lua LV2 free|sync FOLDER PRESETS")

local function bar(n) return 4 * (n - 1) end
-- One loop of each pattern: its length and its steps {quarter in the loop, note}, as the factory files play.
local old = {name = "Tresillo 3+3+2", quarters = 4, steps = {{0, 36}, {0.5, 48}, {1, 43}, {1.5, 36}, {2, 48},
	{2.5, 43}, {3, 39}, {3.5, 46}}}
local new = {program = 3, name = "Reordered Triplets 2-0-1", quarters = 10, steps = {{0, 60}, {2 / 3, 55},
	{4 / 3, 51}, {2, 36}, {10 / 3, 39}, {14 / 3, 43}, {6, 48}, {7, 46}, {8, 43}, {9, 41}}}
local start, quarters, change = 0.05, bar(6) + 0.25 - 0.05, bar(2) + 1.3

local settings = {keyMode = "transpose", inputChannel = "1", keyVelocity = "0"}
local events = {{quarter = change, bytes = {0xC0, new.program}}}
local track = session.create(folder .. "/session", format, mode, {bar(3), bar(5)},
	state.read_file(presets .. "/" .. old.name .. ".qrvn"), {
		settings = settings,
		edit = function(session_folder, file) region.add(session_folder, file, session.track, events, bar(7)) end,
	})
assert(#track:playlist():region_list():table() == 1, "Ardour's playlist holds no single region")
local shm = session.add_logger(track)
session.cycles(8)

local g = model.grid(function(k) return Temporal.TempoMap.read():sample_at_beats(Temporal.Beats(k, 0)) end)
-- The sample of quarter `q`, as the plug-in places a step: the nearest.
local function sample_at(q) return math.floor(g.sample(q) + 0.5) end
local stretches, seen = session.roll(shm, g, start, quarters)

-- The old loop's starts from its origin up to the first at or after the program change; the new loop from
-- there.
local origin = mode == "sync" and 0 or start
local switch = origin
while sample_at(switch) < g.sample(change) do switch = switch + old.quarters end
local expected = {}
-- The notes of `pattern`'s passes from quarter `from` that fall before quarter `to` and in the roll.
local function play(pattern, from, to)
	for pass = 0, math.ceil((to - from) / pattern.quarters) - 1 do
		for _, step in ipairs(pattern.steps) do
			local sample = sample_at(from + pass * pattern.quarters + step[1])
			if sample < sample_at(to) then
				local note = model.at(stretches, sample, step[2])
				if note then expected[#expected + 1] = note end
			end
		end
	end
end
play(old, origin, switch)
play(new, switch, start + quarters)

local ours, passed = {}, {}
for _, e in ipairs(seen) do
	local kind = e.status & 0xF0
	local ch = e.status & 0x0F
	local list = (kind == 0x80 or kind == 0x90) and ch == model.channel - 1 and ours or passed
	list[#list + 1] = e
end
local r = model.compare(expected, ours)

local first_new
for _, e in ipairs(ours) do
	if e.status & 0xF0 == 0x90 and e.data2 > 0 and e.data1 == new.steps[1][2] then
		first_new = first_new or e.sample
	end
end
local programs_out = 0
for _, p in ipairs(passed) do
	if p.status & 0xF0 == 0xC0 then programs_out = programs_out + 1 end
end

local details = assert(io.open(string.format("%s/%s-%s.txt", folder, format, mode), "w"))
details:write(string.format("%s %s, from %s, program %d (%s) at %d on channel 1:\n", format, mode, old.name,
	new.program, new.name, g.sample(change)))
model.write_notes(details, r)
for _, p in ipairs(passed) do
	details:write(string.format("  passed through at %d: %02X %d %d\n", p.sample, p.status, p.data1, p.data2))
end
local name = string.format("program %d at %d: loop start %d, first new note at %s; %d program changes out",
	new.program, math.floor(g.sample(change)), sample_at(switch), tostring(first_new), programs_out)
details:write(name .. "\n")
details:close()
local ok = r.ok and first_new == sample_at(switch) and programs_out == 0
local results = assert(io.open(folder .. "/results.tsv", "a"))
results:write(table.concat({format, mode, name, r.expected, r.seen, r.missing, r.extra, r.wrong,
	string.format("%g", r.worst), r.left, ok and "ok" or "FAIL"}, "\t") .. "\n")
results:close()
Session:close()
