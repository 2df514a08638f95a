# Sourced by the tools: the JDK the project builds with (17, whatever else
# is installed) and the build parallelism.
for _jdk in /usr/lib/jvm/java-17-openjdk-*; do
  if [ -x "$_jdk/bin/javac" ]; then
    export JAVA_HOME="$_jdk"
    break
  fi
done
if [ -z "${JAVA_HOME:-}" ] || [ ! -x "$JAVA_HOME/bin/javac" ]; then
  echo "JDK 17 not found under /usr/lib/jvm: run tools/setup.sh" >&2
  exit 1
fi
export PATH="$JAVA_HOME/bin:$PATH"
ORBALUNE_JOBS=${ORBALUNE_JOBS:-$(nproc)}
