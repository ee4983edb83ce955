// Parses each {input, base} of the JSON file named on the command line with Node's URL and
// prints the results: the href, or null when parsing fails.
import { readFileSync } from "node:fs";

const cases = JSON.parse(readFileSync(process.argv[2], "utf8"));
const results = cases.map(({ input, base }) => {
  try {
    return (base === null ? new URL(input) : new URL(input, base)).href;
  } catch {
    return null;
  }
});
process.stdout.write(JSON.stringify(results));
