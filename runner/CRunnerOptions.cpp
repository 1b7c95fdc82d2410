#include "runner/CRunnerOptions.h"

#include "RuvoVersion.h"
#include "core/CNumberText.h"
#include "core/CSimulation.h"

#include <set>

namespace {

// Options that take a value; each may be given once.
const std::set<std::string> kValueOptions = {"--steps",   "--dt",      "--csv",        "--every",
                                             "--threads", "--save",    "--cluster",    "--seed",
                                             "--out",     "--example", "--integrator", "--fecha"};
const std::set<std::string> kRunOptions = {"--steps",   "--dt",   "--csv",        "--every",
                                           "--threads", "--save", "--integrator", "--fusionar"};

} // namespace

int CRunnerOptions::Parse(const std::vector<std::string>& args, std::string& error) {
    std::set<std::string> seen;
    std::vector<std::string> positional;
    bool help = false;
    bool version = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            help = true;
            continue;
        }
        if (arg == "--version") {
            version = true;
            continue;
        }
        if (arg == "--fusionar") {
            if (!seen.insert(arg).second) {
                error = "opción repetida: " + arg;
                return -1;
            }
            m_mergeOnContact = true;
            continue;
        }
        if (arg.size() < 2 || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        std::string name = arg;
        std::string value;
        bool hasValue = false;
        if (const std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        if (kValueOptions.count(name) == 0) {
            error = "opción desconocida: " + arg;
            return -1;
        }
        if (!seen.insert(name).second) {
            error = "opción repetida: " + name;
            return -1;
        }
        if (!hasValue) {
            // "--csv --steps 5" lacks a value; it does not name a file "--steps".
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = "falta el valor de " + name;
                return -1;
            }
            value = args[++i];
        }

        if (TakeValue(name, value, error) != 0) {
            return -1;
        }
    }

    if (help) {
        m_mode = Mode::Help;
        return 0;
    }
    if (version) {
        m_mode = Mode::Version;
        return 0;
    }

    if (seen.count("--cluster") != 0 || seen.count("--example") != 0) {
        return CheckGeneration(seen, positional, error);
    }
    return CheckRun(seen, positional, error);
}

int CRunnerOptions::CheckGeneration(const std::set<std::string>& seen,
                                    const std::vector<std::string>& positional, std::string& error) {
    const bool cluster = seen.count("--cluster") != 0;
    const bool example = seen.count("--example") != 0;
    if (cluster && example) {
        error = "--cluster y --example no van juntas";
        return -1;
    }
    const char* what = cluster ? "--cluster" : "--example";
    if (!positional.empty()) {
        error = std::string(what) + " no lee ningún fichero: " + positional.front();
        return -1;
    }
    for (const std::string& option : kRunOptions) {
        if (seen.count(option) != 0) {
            error = option + " no vale con " + what;
            return -1;
        }
    }
    if (m_hasDate && m_exampleName != "sistema-solar") {
        error = "--fecha solo vale con --example sistema-solar";
        return -1;
    }
    if (seen.count("--seed") != 0 && !cluster) {
        error = "--seed solo vale con --cluster";
        return -1;
    }
    if (m_outPath.empty()) {
        error = std::string(what) + " necesita --out FICHERO.rvm";
        return -1;
    }
    m_mode = cluster ? Mode::Cluster : Mode::Example;
    return 0;
}

int CRunnerOptions::CheckRun(const std::set<std::string>& seen, const std::vector<std::string>& positional,
                             std::string& error) {
    if (m_hasDate) {
        error = "--fecha solo vale con --example sistema-solar";
        return -1;
    }
    if (seen.count("--seed") != 0 || seen.count("--out") != 0) {
        error = std::string(seen.count("--seed") != 0 ? "--seed" : "--out") +
                " solo vale con --cluster o --example";
        return -1;
    }
    if (seen.count("--every") != 0 && m_csvPath.empty()) {
        error = "--every solo vale con --csv";
        return -1;
    }
    if (positional.empty()) {
        error = "falta el fichero de escenario";
        return -1;
    }
    if (positional.size() > 1) {
        error = "sobra un argumento: " + positional[1];
        return -1;
    }
    m_input = positional.front();
    m_mode = Mode::Run;
    return 0;
}

int CRunnerOptions::TakeValue(const std::string& name, const std::string& value, std::string& error) {
    if (name == "--steps") {
        if (CNumberText::ParseInteger(value, m_steps) != 0 || m_steps < 0) {
            error = "--steps necesita un número entero de pasos, 0 o más: " + value;
            return -1;
        }
    } else if (name == "--dt") {
        if (CNumberText::ParseDouble(value, m_timeStep) != 0 || !(m_timeStep > 0.0)) {
            error = "--dt necesita un número de segundos mayor que 0: " + value;
            return -1;
        }
        m_hasTimeStep = true;
    } else if (name == "--every") {
        if (CNumberText::ParseInteger(value, m_every) != 0 || m_every < 1) {
            error = "--every necesita un número entero mayor que 0: " + value;
            return -1;
        }
    } else if (name == "--threads") {
        long long threads = 0;
        if (CNumberText::ParseInteger(value, threads) != 0 || threads < 1 || threads > kMaxThreads) {
            error =
                "--threads necesita un número entero entre 1 y " + std::to_string(kMaxThreads) + ": " + value;
            return -1;
        }
        m_threads = static_cast<int>(threads);
    } else if (name == "--integrator") {
        if (value != "rk4" && value != "radau") {
            error = "--integrator necesita rk4 o radau: " + value;
            return -1;
        }
        m_hasIntegrator = true;
        m_gaussRadau = value == "radau";
    } else if (name == "--cluster") {
        long long count = 0;
        if (CNumberText::ParseInteger(value, count) != 0 || count < 1 || count > CSimulation::kMaxBodies) {
            error = "--cluster necesita un número de cuerpos entre 1 y " +
                    std::to_string(CSimulation::kMaxBodies) + ": " + value;
            return -1;
        }
        m_clusterCount = static_cast<int>(count);
    } else if (name == "--seed") {
        if (CNumberText::ParseUnsigned(value, m_seed) != 0) {
            error = "--seed necesita un número entero sin signo: " + value;
            return -1;
        }
    } else if (name == "--fecha") {
        if (CSolarSystemEphemeris::ParseDate(value, m_date) != 0) {
            error = "--fecha necesita una fecha AAAA-MM-DD o AAAA-MM-DDTHH:MM (UTC): " + value;
            return -1;
        }
        if (CSolarSystemEphemeris::CheckDate(m_date, CSolarSystemEphemeris::Choice(), error) != 0) {
            error = "--fecha " + value + ": " + error;
            return -1;
        }
        m_hasDate = true;
    } else if (value.empty()) {
        error = name + " necesita un nombre no vacío";
        return -1;
    } else if (name == "--csv") {
        m_csvPath = value;
    } else if (name == "--save") {
        m_savePath = value;
    } else if (name == "--out") {
        m_outPath = value;
    } else if (name == "--example") {
        m_exampleName = value;
    }

    return 0;
}

std::string CRunnerOptions::Usage() {
    return "Uso:\n"
           "  ruvo-run FICHERO.rvm [--steps N] [--dt SEGUNDOS] [--csv SALIDA.csv] [--every K]\n"
           "                       [--threads T] [--integrator rk4|radau] [--fusionar]\n"
           "                       [--save SALIDA.rvm]\n"
           "  ruvo-run --cluster N [--seed S] --out FICHERO.rvm\n"
           "  ruvo-run --example EJEMPLO --out FICHERO.rvm\n"
           "  ruvo-run --example sistema-solar --fecha AAAA-MM-DD[THH:MM] --out FICHERO.rvm\n"
           "  ruvo-run --help | --version\n"
           "\n"
           "Ejecuta el escenario N pasos (1000 si no se dice; 0 solo lo carga) con el mismo motor que la\n"
           "aplicación y escribe una línea por cuerpo, \"nombre x y z vx vy vz\" (m y m/s), y después\n"
           "\"time=<s> steps=<n> energy=<J> drift=<d>\" y \"steps_per_second=<cifra>\". La energía es la\n"
           "cinética más la mitad de la suma de las energías potenciales de los cuerpos; drift es\n"
           "(E_final - E_inicial) / |E_inicial|, o la diferencia cuando E_inicial es 0.\n"
           "\n"
           "  --steps N     pasos que dar (entero, 0 o más)\n"
           "  --dt S        incremento de tiempo en segundos en lugar del del fichero\n"
           "  --csv F       escribe los estados en F: step,time,id,name,x,y,z,vx,vy,vz,ax,ay,az,\n"
           "                kinetic,potential; step 0 es el estado cargado y step k el estado tras el\n"
           "                paso k; con --every K solo los pasos múltiplos de K (el 0 incluido)\n"
           "  --threads T   hilos del cálculo de fuerzas (sin la opción, el motor elige)\n"
           "  --integrator I\n"
           "                rk4 (Runge-Kutta 4 a paso fijo) o radau (Gauss-Radau 15 adaptativo: divide\n"
           "                cada paso en los subpasos que piden los encuentros); si no se dice, el del\n"
           "                fichero, y rk4 cuando el fichero no dice ninguno\n"
           "  --fusionar    los cuerpos que se tocan se funden en uno (si no se dice, lo que diga el\n"
           "                fichero); cada fusión se dice en la salida de errores\n"
           "  --save F      graba el estado final como escenario\n"
           "  --cluster N   escribe en --out un cúmulo de N cuerpos (1 a 1000), el mismo fichero para\n"
           "                la misma semilla --seed (1 si no se dice) en cualquier máquina\n"
           "  --example E   escribe en --out el escenario de ejemplo E: sistema-solar, tierra-luna,\n"
           "                ocho, estrella-doble, jupiter-lunas, cometa, troyanos o cumulo-1000\n"
           "  --fecha F     con --example sistema-solar: el Sol, los planetas y la Luna donde están\n"
           "                en la fecha F (UTC, entre 1000 y 3000; con la Luna, entre 1950 y 2100)\n"
           "  --help        muestra esta ayuda\n"
           "  --version     muestra la versión del programa\n"
           "\n"
           "Los números llevan punto decimal sea cual sea el idioma del sistema. Las salidas se escriben\n"
           "en un fichero temporal de la misma carpeta y solo se renombran al completarse.\n"
           "Código de salida: 0 bien; 1 fallo de la ejecución o al escribir una salida; 2 opción o\n"
           "fichero de entrada no válidos; 128+n interrumpido por la señal n (130 con Ctrl+C, 143\n"
           "con SIGTERM).\n";
}

std::string CRunnerOptions::VersionText() {
    return std::string("ruvo-run ") + kRuvoVersion + "\n";
}
