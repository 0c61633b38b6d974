/** One of the ten input formats. */
export interface Format {
  /** The extension without its dot, lower case: "ssa". */
  readonly extension: string;
  /** The format's name as the program's "Converting" line gives it: "SubStation Alpha". */
  readonly description: string;
}

/** A line of the input that was not converted as it stands, or a remark on the whole file. */
export interface Warning {
  /** The input's line, counted from 1; 0 for the whole file and for a count of further lines. */
  readonly line: number;
  /** What happened: "timed line without a double quote: kept as a comment", "41 more lines: ...". */
  readonly text: string;
  /** For a count of further lines of a kind already shown three times, their number; else 0. */
  readonly more: number;
  /** The line as the program writes it after "NAME:": "12: warning: ...". */
  readonly message: string;
}

export interface Result {
  /** The bytes of the .qz file, byte for byte what the program writes; empty when no conversion took place. */
  readonly output: Uint8Array;
  /**
   * The reader's status as the program takes it (0 converted; above 0 counted as failed, the output
   * complete all the same), or one of `errors` (below -65536) when there is no output.
   */
  readonly status: number;
  /** Why the file failed, in the program's words; null when it did not. */
  readonly reason: string | null;
  /** Whether the program counts the file as failed. */
  readonly failed: boolean;
  readonly warnings: readonly Warning[];
}

export interface Options {
  /** End the output's lines with CR LF, as the program does on Windows. */
  readonly crlf?: boolean;
}

/** The library's error codes, the status of a conversion that gave no output. */
export declare const errors: {
  readonly argument: -65537;
  readonly extension: -65538;
  readonly memory: -65539;
};

/** The ten input formats, in the program's order. */
export declare const formats: readonly Format[];

/** The version of the conversion: "2.6c". */
export declare const version: string;

/** The format of a file name by its extension (without regard to case), or null. */
export declare function formatOf(name: string): Format | null;

/**
 * Converts a script held in memory as the program converts a file of that extension. A conversion
 * that fails, or runs out of memory, gives its status and reason; the next one starts afresh.
 * @param extension "ssa", ".ssa" or "SSA"
 */
export declare function convert(bytes: Uint8Array | ArrayBuffer | ArrayBufferView, extension: string, options?: Options): Result;
